/*
 * Builds the file names proposed for documents from the child's name, the dates and the kind of
 * document. Invalid dates become empty text and blank parts are dropped before joining, so they
 * leave no stray spaces. The file module then makes the final name.
 */
#include "documentfilename.h"

#include "filename.h"
#include "recordcomparison.h"

#include <QStringList>

namespace {

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.simplified().isEmpty())
            kept << part.simplified();
    return kept.join(QLatin1Char(' '));
}

} // namespace

QString reportFileName(const ProfileRecord& profile)
{
    const QString date = dateText(profile.assessmentDate);
    // The space comes with the date, so a missing date leaves just ".pdf".
    const QString ending = (date.isEmpty() ? QString() : QLatin1Char(' ') + date) + QStringLiteral(".pdf");
    return Files::proposedName(joined({profile.childSurname, profile.childName}), ending,
                               QStringLiteral("Отчет"));
}

QString periodFileName(const QString& kind, const ProfileRecord& child, const QDate& from, const QDate& to)
{
    // A date's text has no spaces, so the only one here is that put between two dates; it becomes
    // the dash. With one valid date nothing is replaced.
    const QString dates =
        joined({dateText(from), dateText(to)}).replace(QLatin1Char(' '), QStringLiteral(" - "));
    const QString ending = (dates.isEmpty() ? QString() : QLatin1Char(' ') + dates) + QStringLiteral(".pdf");
    // A name that cleans down to nothing is no name: "Сравнение ...", not "Сравнение сравнение ...".
    const QString name = Files::cleanedName(joined({child.childSurname, child.childName}));
    if (name.isEmpty())
        return Files::proposedName(kind, ending, QString());
    return Files::proposedName(name, QLatin1Char(' ') + kind.toLower() + ending, kind);
}

QString comparisonFileName(const AssessmentRecord& a, const AssessmentRecord& b)
{
    const auto [earlier, later] = inDateOrder(a, b);
    return periodFileName(QStringLiteral("Сравнение"), later->profile, earlier->profile.assessmentDate,
                          later->profile.assessmentDate);
}
