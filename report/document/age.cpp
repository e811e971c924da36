/*
 * Counts the completed months between two dates and words them in Russian as years and months.
 */
#include "age.h"

#include "russianplural.h"

std::optional<Age> ageAt(const QDate& birth, const QDate& date)
{
    if (!birth.isValid() || !date.isValid() || birth > date)
        return std::nullopt;
    int months = (date.year() - birth.year()) * 12 + (date.month() - birth.month());
    const bool lastDayOfMonth = date.day() == date.daysInMonth();
    // Born 20.05.2019, assessed 10.03.2024: 60 - 2 = 58 months, less the unfinished one, 57, which
    // is 4 years 9 months.
    if (date.day() < birth.day() && !lastDayOfMonth)
        --months;
    return Age{months / 12, months % 12};
}

QString ageText(const Age& age)
{
    const QString years =
        countOf(age.years, QStringLiteral("год"), QStringLiteral("года"), QStringLiteral("лет"));
    const QString months =
        countOf(age.months, QStringLiteral("месяц"), QStringLiteral("месяца"), QStringLiteral("месяцев"));
    // Tested before the months, so that an age of zero still prints "0 месяцев".
    if (age.years == 0)
        return months;
    if (age.months == 0)
        return years;
    return years + QLatin1Char(' ') + months;
}

QString ageTextAt(const QDate& birth, const QDate& date)
{
    if (!birth.isValid() || !date.isValid())
        return QStringLiteral("не определён (в профиле нет даты рождения или даты оценки)");
    if (const std::optional<Age> age = ageAt(birth, date))
        return ageText(*age);
    // Both dates are valid here, so only a birth after the date remains.
    return QStringLiteral("не определён (дата рождения позже даты оценки)");
}
