#pragma once

#include <QDate>
#include <QString>

// Profile dates are written as dd.MM.yyyy whatever the machine's locale, so a file reads the
// same on every machine. Files written earlier hold the short date format of the machine
// that wrote them; those are still read.
namespace ProfileDates {

// The one form in which dates are written.
QString format(const QDate& date);

// Reads a stored date: dd.MM.yyyy, yyyy-MM-dd, the forms earlier builds wrote under the C and
// English locales ("1 Feb 2024", "2/1/2024", "01/02/2024", "2/1/24") and, last, the machine's
// short format (as earlier builds wrote it, with four or with two year digits); a text the
// fixed forms read is read the same way on every machine. A two-digit year is taken within
// the hundred years up to today. Gives an invalid date when none fits.
QDate parse(const QString& text, const QString& shortFormat, const QDate& today = QDate::currentDate());

// A profile date is plausible from 1 January 1900 to the end of next year: a child's birth and
// an assessment lie there, and a date outside was mistyped or comes from a damaged file.
QDate earliest();
QDate latest(const QDate& today = QDate::currentDate());
bool inRange(const QDate& date, const QDate& today = QDate::currentDate());
// "с 01.01.1900 по 31.12.2027", for a message.
QString rangeText(const QDate& today = QDate::currentDate());

// The locale's short format with a four-digit year, as earlier builds wrote dates.
QString withFourDigitYear(const QString& shortFormat);

} // namespace ProfileDates
