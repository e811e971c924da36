/*
 * Lays out two buttons in a group box and passes their clicks on as signals, leaving the work to
 * whoever connects to them. Enter on the screen itself takes the same route as the mouse:
 * keyPressEvent() clicks the button, and the click emits createRequested().
 */
#include "filechoicescreen.h"

#include "screenwidgets.h"

#include <QGroupBox>
#include <QKeyEvent>

using ScreenWidgets::makeButton;

FileChoiceScreen::FileChoiceScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMatrixChoice"));
    resize(192, 106);
    gbxMatrixChoice = new QGroupBox(QStringLiteral("Талвенор"), this);
    gbxMatrixChoice->setObjectName(QStringLiteral("gbxMatrixChoice"));
    gbxMatrixChoice->setGeometry(8, 4, 177, 95);
    btnCreateMatrix =
        makeButton(gbxMatrixChoice, "btnCreateMatrix", QStringLiteral("&Создать новую"), {14, 24, 147, 25});
    btnOpenMatrix = makeButton(gbxMatrixChoice, "btnOpenMatrix", QStringLiteral("&Открыть существующую"),
                               {14, 55, 147, 25});
    // Enter presses the button that has the focus, as in a dialog.
    for (QPushButton* button : {btnCreateMatrix, btnOpenMatrix})
        button->setAutoDefault(true);
    connect(btnCreateMatrix, &QPushButton::clicked, this, &FileChoiceScreen::createRequested);
    connect(btnOpenMatrix, &QPushButton::clicked, this, &FileChoiceScreen::openRequested);
}

void FileChoiceScreen::FocusMainButton()
{
    btnCreateMatrix->setFocus(Qt::OtherFocusReason);
}

// Enter on the numeric keypad carries KeypadModifier, so that flag is masked out; Enter with Ctrl,
// Shift or Alt goes on to QWidget.
void FileChoiceScreen::keyPressEvent(QKeyEvent* event)
{
    // Reached only when the focused control leaves Enter unused.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btnCreateMatrix->click();
        // Returning without the base class leaves the event accepted, so Enter doesn't travel on
        // to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}
