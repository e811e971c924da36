/*
 * Chooses the form of a Russian noun from the last two digits of its number.
 */
#include "russianplural.h"

#include <cstdlib>

QString russianPlural(int n, const QString& one, const QString& few, const QString& many)
{
    const int lastTwo = std::abs(n) % 100;
    const int last = lastTwo % 10;
    // Tested before the last digit: 112 ends in 2 but takes many, while 22 takes few.
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString countOf(int n, const QString& one, const QString& few, const QString& many)
{
    return QStringLiteral("%1 %2").arg(n).arg(russianPlural(n, one, few, many));
}
