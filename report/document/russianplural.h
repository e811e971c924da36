#pragma once

#include <QString>

// The form of a Russian noun that goes with the number n: one ("1 год", "21 год"), few
// ("2 года", "34 года") or many ("5 лет", "11 лет", "0 лет").
QString russianPlural(int n, const QString& one, const QString& few, const QString& many);

// The number and the noun in its form: "1 месяц", "3 месяца", "12 месяцев".
QString countOf(int n, const QString& one, const QString& few, const QString& many);
