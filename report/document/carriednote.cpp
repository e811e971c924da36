/*
 * Words the note on unchecked carried ratings, or returns an empty string when there are none.
 */
#include "carriednote.h"

#include "russianplural.h"

QString carriedRatingsNote(int count, const QDate& from)
{
    if (count <= 0)
        return {};
    const QString ratings = countOf(count, QStringLiteral("оценка навыка"), QStringLiteral("оценки навыков"),
                                    QStringLiteral("оценок навыков"));
    // The digits are markers, not text: they tell which plural form was picked, so the verb agrees
    // with the noun. In Russian 21 takes the singular too.
    const bool one = russianPlural(count, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")) ==
                     QLatin1String("1");
    const QString source =
        from.isValid() ? QStringLiteral("из оценки от %1").arg(from.toString(QStringLiteral("dd.MM.yyyy")))
                       : QStringLiteral("из прежней оценки");
    return one ? QStringLiteral("%1 перенесена %2 и при этой оценке не проверена.").arg(ratings, source)
               : QStringLiteral("%1 перенесены %2 и при этой оценке не проверены.").arg(ratings, source);
}
