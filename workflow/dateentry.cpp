/*
 * Turns typed text into a date or into a Russian sentence saying why it is refused. The reading
 * narrows step by step and stops at the first failure: permitted characters, groups of digits,
 * which group is day, month or year, then the calendar and the allowed range. The validator calls
 * the same reading for its verdict and for its fixup, so both judge by one set of rules.
 */
#include "dateentry.h"

#include "profiledates.h"

#include <QStringList>

namespace DateEntry {

namespace {

const QString Example = QStringLiteral("05.03.2022");
// The typed text is quoted in every sentence: a long paste is cut.
constexpr int QuotedLength = 24;
constexpr int LongestDate = 10; // dd.MM.yyyy

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
           c == QLatin1Char(' ');
}

// Only ASCII digits: QChar::isDigit also takes the digits of other scripts, which QString's
// number conversions do not read.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString quoted(const QString& typed)
{
    QString text = typed.trimmed();
    if (text.size() > QuotedLength)
        text = text.left(QuotedLength) + QChar(0x2026);
    return QStringLiteral("«%1»").arg(text);
}

// "в феврале 2023 года"
QString inMonth(int month, int year)
{
    static const char* const names[] = {"январе", "феврале", "марте",    "апреле",  "мае",    "июне",
                                        "июле",   "августе", "сентябре", "октябре", "ноябре", "декабре"};
    // The month indexes the table directly, so it must already be known to lie in 1 to 12.
    return QStringLiteral("в %1 %2 года").arg(QString::fromUtf8(names[month - 1])).arg(year);
}

// 28, 29 or 30 "дней", 31 "день".
QString dayCount(int days)
{
    // The last digit picks the noun, except for 11 to 14: 21 takes «день», 22 «дня», 12 «дней».
    const int lastTwo = days % 100;
    const int last = days % 10;
    const char* word = "дней";
    if (last == 1 && lastTwo != 11)
        word = "день";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "дня";
    return QStringLiteral("%1 %2").arg(days).arg(QString::fromUtf8(word));
}

Reading refused(const QString& problem)
{
    return {QDate(), problem};
}

struct Parts
{
    QString day;
    QString month;
    QString year;
};

} // namespace

QString shown(const QDate& date)
{
    return ProfileDates::format(date);
}

Reading read(const QString& typed, const QDate& today)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return refused(QStringLiteral("Дата не указана: введите её в виде %1.").arg(Example));
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && !isSeparator(c))
            return refused(QStringLiteral("%1 — не дата: дату пишут цифрами, например %2 или 05032022.")
                               .arg(quoted(typed), Example));
    }

    // A run of separators makes one break, and those at the ends add no group: «5. 3.2022» gives
    // 5, 3 and 2022.
    QStringList groups;
    QString group;
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            group.append(c);
        } else if (!group.isEmpty()) {
            groups.append(group);
            group.clear();
        }
    }
    if (!group.isEmpty())
        groups.append(group);

    const QString twoDigitYear =
        QStringLiteral(
            "%1: год пишут полностью, четырьмя цифрами (%2, а не 05.03.22), чтобы не спутать века.")
            .arg(quoted(typed), Example);
    const QString notADate =
        QStringLiteral("%1 — не дата: нужны день, месяц и год, например %2 или 05032022.")
            .arg(quoted(typed), Example);
    Parts parts;
    if (groups.size() == 1) {
        const QString digits = groups.constFirst();
        // Six digits, as in 050322, are taken for a date with a short year and get the sentence
        // about it.
        if (digits.size() == 6)
            return refused(twoDigitYear);
        if (digits.size() != 8)
            return refused(notADate);
        // Eight digits together are read day first only: 05032022 gives 05, 03 and 2022, while
        // 20220305 gives month 22 and is refused below.
        parts = {digits.mid(0, 2), digits.mid(2, 2), digits.mid(4, 4)};
    } else if (groups.size() == 3) {
        // yyyy-MM-dd, the one order in which a four-digit group comes first.
        if (groups.at(0).size() == 4 && groups.at(1).size() <= 2 && groups.at(2).size() <= 2)
            parts = {groups.at(2), groups.at(1), groups.at(0)};
        else
            parts = {groups.at(0), groups.at(1), groups.at(2)};
        // Also catches a four-digit first group that did not fit the year-first order: 2022-003-05
        // arrives here with 2022 as its day.
        if (parts.day.size() > 2 || parts.month.size() > 2)
            return refused(notADate);
        if (parts.year.size() <= 2)
            return refused(twoDigitYear);
        if (parts.year.size() != 4)
            return refused(notADate);
    } else {
        return refused(notADate);
    }

    // The groups are now one or two digits for day and month and four for the year, so no
    // conversion can fail or overflow.
    const int day = parts.day.toInt();
    const int month = parts.month.toInt();
    const int year = parts.year.toInt();
    if (month < 1 || month > 12)
        return refused(QStringLiteral("%1 — такой даты нет: месяца %2 не бывает, месяц — число от 1 до 12.")
                           .arg(quoted(typed))
                           .arg(month));
    const QString range = QStringLiteral("%1 — невозможная дата: укажите дату %2.")
                              .arg(quoted(typed), ProfileDates::rangeText(today));
    // Years outside the range come first: QDate knows no year 0 to count the days of.
    if (year < ProfileDates::earliest().year() || year > ProfileDates::latest(today).year())
        return refused(range);
    // Month and year are checked by now, so the first of the month can tell its length: 28 for
    // February 2023, which refuses 29.02.2023.
    const int days = QDate(year, month, 1).daysInMonth();
    if (day < 1 || day > days)
        return refused(QStringLiteral("%1 — такой даты нет: %2 %3.")
                           .arg(quoted(typed), inMonth(month, year), dayCount(days)));
    const QDate date(year, month, day);
    // The earlier test compared years alone; the exact day within the first and last year is
    // settled here.
    if (!ProfileDates::inRange(date, today))
        return refused(range);
    return {date, QString()};
}

} // namespace DateEntry

TypedDateValidator::TypedDateValidator(QObject* parent) : QValidator(parent)
{
}

QValidator::State TypedDateValidator::validate(QString& input, int& /*pos*/) const
{
    if (input.size() > DateEntry::LongestDate + 2) // room for a space typed at either end
        return Invalid;
    int digits = 0;
    for (const QChar c : std::as_const(input)) {
        if (DateEntry::isAsciiDigit(c))
            ++digits;
        else if (!DateEntry::isSeparator(c))
            return Invalid;
    }
    if (digits > 8)
        return Invalid;
    // An incomplete or impossible date stays Intermediate, so that typing can go on: «05.03» may
    // still become a date.
    return DateEntry::read(input, today()).isDate() ? Acceptable : Intermediate;
}

void TypedDateValidator::fixup(QString& input) const
{
    // Text that does not read as a date is left as typed, so the assessor can correct it.
    const DateEntry::Reading reading = DateEntry::read(input, today());
    if (reading.isDate())
        input = DateEntry::shown(reading.date);
}
