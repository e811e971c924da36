#include "filechoicescreen.h"

#include "screenwidgets.h"

#include <QGroupBox>

using ScreenWidgets::makeButton;

FileChoiceScreen::FileChoiceScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMatrixChoice"));
    resize(192, 106);
    gbxMatrixChoice = new QGroupBox(QStringLiteral("Талвенор"), this);
    gbxMatrixChoice->setObjectName(QStringLiteral("gbxMatrixChoice"));
    gbxMatrixChoice->setGeometry(8, 4, 177, 95);
    btnCreateMatrix =
        makeButton(gbxMatrixChoice, "btnCreateMatrix", QStringLiteral("Создать новую"), {14, 24, 147, 25});
    btnOpenMatrix = makeButton(gbxMatrixChoice, "btnOpenMatrix", QStringLiteral("Открыть существующую"),
                               {14, 55, 147, 25});
    connect(btnCreateMatrix, &QPushButton::clicked, this, &FileChoiceScreen::createRequested);
    connect(btnOpenMatrix, &QPushButton::clicked, this, &FileChoiceScreen::openRequested);
}
