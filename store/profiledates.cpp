#include "profiledates.h"

#include <QRegularExpression>

namespace ProfileDates {

QString withFourDigitYear(const QString& shortFormat)
{
    QString result = shortFormat;
    static const QRegularExpression years(QStringLiteral("y+"));
    result.replace(years, QStringLiteral("yyyy"));
    if (!result.contains(QLatin1String("yyyy")))
        return QStringLiteral("dd.MM.yyyy");
    return result;
}

QString format(const QDate& date, const QString& shortFormat)
{
    return date.toString(withFourDigitYear(shortFormat));
}

QDate parse(const QString& text, const QString& shortFormat)
{
    const QString trimmed = text.trimmed();
    for (const QString& fmt : {withFourDigitYear(shortFormat), QStringLiteral("dd.MM.yyyy"),
                               QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")}) {
        const QDate date = QDate::fromString(trimmed, fmt);
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace ProfileDates
