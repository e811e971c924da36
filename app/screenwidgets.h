#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

// The controls every screen places at design positions, named as the design names them.
namespace ScreenWidgets {

inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace ScreenWidgets
