#pragma once

#include <QDate>
#include <QString>

// Profile dates are stored as text in the locale's short date format, always with a
// four-digit year: a two-digit year would turn a birth date of 1950 into 2050.
namespace ProfileDates {

QString withFourDigitYear(const QString& shortFormat);
QString format(const QDate& date, const QString& shortFormat);
// Reads a stored date with the locale's format, and also the two formats that files
// moved from other machines are likely to carry. Gives an invalid date when none fits.
QDate parse(const QString& text, const QString& shortFormat);

} // namespace ProfileDates
