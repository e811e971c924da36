#include "profiledates.h"

#include <QRegularExpression>
#include <QStringList>

namespace ProfileDates {

namespace {

const QString Written = QStringLiteral("dd.MM.yyyy");

bool hasTwoDigitYear(const QString& format)
{
    return format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
}

// QDate reads "yy" as 19yy; a profile date is never in the future, and no child assessed
// was born a hundred years ago.
QDate withinLastHundredYears(const QDate& read, const QDate& today)
{
    const QDate recent = read.addYears(100);
    return recent.isValid() && recent <= today ? recent : read;
}

QDate read(const QString& text, const QString& format, const QDate& today)
{
    const QDate date = QDate::fromString(text, format);
    if (!date.isValid() || !hasTwoDigitYear(format))
        return date;
    return withinLastHundredYears(date, today);
}

} // namespace

QString withFourDigitYear(const QString& shortFormat)
{
    QString result = shortFormat;
    static const QRegularExpression years(QStringLiteral("y+"));
    result.replace(years, QStringLiteral("yyyy"));
    if (!result.contains(QLatin1String("yyyy")))
        return Written;
    return result;
}

QDate earliest()
{
    return QDate(1900, 1, 1);
}

QDate latest(const QDate& today)
{
    return QDate(today.year() + 1, 12, 31);
}

bool inRange(const QDate& date, const QDate& today)
{
    return date.isValid() && date >= earliest() && date <= latest(today);
}

QString rangeText(const QDate& today)
{
    return QStringLiteral("с %1 по %2").arg(format(earliest()), format(latest(today)));
}

QString format(const QDate& date)
{
    return date.toString(Written);
}

QDate parse(const QString& text, const QString& shortFormat, const QDate& today)
{
    const QString trimmed = text.trimmed();
    // A text is read the same way on every machine: the fixed forms come first, in a fixed
    // order, and "1/2/2024" is 2 January wherever the file is opened. English forms that differ
    // only in zero padding ("01/02/2024" from en_GB, "2/1/2024" from en_US) are told apart by
    // the first pass, which asks the text to be exactly what the format writes. The machine's
    // own short format comes last, for a form none of the fixed ones reads.
    QStringList formats = {Written,
                           QStringLiteral("yyyy-MM-dd"),
                           QStringLiteral("d.M.yyyy"),
                           QStringLiteral("dd.MM.yy"),
                           QStringLiteral("d MMM yyyy"),
                           QStringLiteral("M/d/yyyy"),
                           QStringLiteral("dd/MM/yyyy"),
                           QStringLiteral("M/d/yy"),
                           withFourDigitYear(shortFormat),
                           shortFormat};
    formats.removeAll(QString());
    formats.removeDuplicates();
    for (const QString& fmt : std::as_const(formats)) {
        const QDate date = read(trimmed, fmt, today);
        if (date.isValid() && date.toString(fmt).compare(trimmed, Qt::CaseInsensitive) == 0)
            return date;
    }
    for (const QString& fmt : std::as_const(formats)) {
        const QDate date = read(trimmed, fmt, today);
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace ProfileDates
