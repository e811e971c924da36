#include "windowfont.h"

#include <QStringList>

QFont windowFont()
{
    QFont font;
    // Where Tahoma is missing, a condensed sans of about its width takes its place: the
    // pixel layout was drawn for it, and a wider face cuts off "На стадии становления"
    // in the 156-pixel rating selector.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    return font;
}

QFont windowBoldFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}
