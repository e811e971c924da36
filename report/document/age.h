#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A child's age in whole years and the whole months after them.
struct Age
{
    int years = 0;
    int months = 0;
};

// The age on date of a child born on birth. A month is complete on the day of the month of
// the birth, or on the last day of a shorter month (born on 31 January: one month old on
// 28 February). Nothing when a date is missing or the birth lies after date.
std::optional<Age> ageAt(const QDate& birth, const QDate& date);

// "5 лет 3 месяца", "1 год", "7 месяцев", "0 месяцев".
QString ageText(const Age& age);

// The age on date as text, or a sentence saying why there is none.
QString ageTextAt(const QDate& birth, const QDate& date);
