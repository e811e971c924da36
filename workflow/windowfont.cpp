#include "windowfont.h"

QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

QFont windowBoldFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}
