/*
 * Checks two assessment records against each other and makes the comparison PDF only when nothing
 * stands in the way. checkComparison() finds the obstacles, documentRefusal() weighs them against
 * the caller's choice about different children, and compareAssessments() runs both before drawing.
 * An empty refusal is the signal to go on, so a path that refuses must set a text.
 */
#include "comparisoncheck.h"

#include "comparisondocument.h"
#include "documentfilename.h"
#include "fileidentity.h"
#include "recordcomparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QString fileText(const AssessmentRecord& record)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(record.file));
}

// "Иванов Петр (дата рождения 12.03.2019)"; a name left empty reads as such.
QString childText(const ProfileRecord& profile)
{
    // Collects only the parts that hold more than spaces, so join() never leaves a stray space
    // beside a missing name.
    QStringList names;
    for (const QString& part : {profile.childSurname, profile.childName})
        if (!part.simplified().isEmpty())
            names << part.simplified();
    const QString name = names.isEmpty() ? QStringLiteral("ребёнок без имени") : names.join(QLatin1Char(' '));
    return QStringLiteral("%1 (дата рождения %2)")
        .arg(name, profile.birthDate.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace

ComparisonCheck checkComparison(const AssessmentRecord& a, const AssessmentRecord& b)
{
    ComparisonCheck check;
    // By identity: a hard link or a link to the file is the same file twice.
    if (!a.file.isEmpty() && !FileIdentity::of(a.file).isEmpty() && Files::sameFile(a.file, b.file)) {
        check.refusal = QStringLiteral("Файл %1 выбран дважды: сравнивают две разные оценки. "
                                       "Выберите файл другой оценки.")
                            .arg(fileText(a));
        return check;
    }
    // Looks at a first, so when both lack a date the message names the file of a.
    for (const AssessmentRecord* record : {&a, &b}) {
        // A stored profile always has its dates: without one the file has no profile yet.
        if (!record->profile.assessmentDate.isValid()) {
            check.refusal = QStringLiteral("В файле %1 нет профиля с датой оценки, поэтому по нему "
                                           "нельзя понять, какая оценка раньше. Откройте его, "
                                           "заполните профиль и нажмите «Далее», затем повторите.")
                                .arg(fileText(*record));
            return check;
        }
    }
    // The reason is passed on as sameQuestionnaire() words it.
    const QuestionnaireMatch questionnaire = sameQuestionnaire(a, b);
    if (!questionnaire.same) {
        check.refusal = questionnaire.reason;
        return check;
    }
    // Not a refusal: the caller may still accept it. The earlier returns leave this text empty, so
    // it is set only when the comparison is otherwise possible.
    if (!sameChild(a.profile, b.profile))
        check.differentChildren =
            QStringLiteral("Оценки относятся к разным детям: в файле %1 — %2, в файле %3 — %4.")
                .arg(fileText(a), childText(a.profile), fileText(b), childText(b.profile));
    return check;
}

QString documentRefusal(const ComparisonCheck& check, DifferentChildren differentChildren)
{
    // Comes first because a hard refusal holds even when the caller chose Compare.
    if (!check.refusal.isEmpty())
        return check.refusal;
    // Empty for the same child, so Refuse lets such a pair through.
    if (differentChildren == DifferentChildren::Refuse)
        return check.differentChildren;
    return QString();
}

ComparisonOutcome compareAssessments(const AssessmentRecord& a, const AssessmentRecord& b,
                                     DifferentChildren differentChildren, const AssessorPost& post)
{
    ComparisonOutcome outcome;
    // On refusal the outcome goes back with no bytes and no file name, so callers can test refusal
    // alone.
    outcome.refusal = documentRefusal(checkComparison(a, b), differentChildren);
    if (!outcome.refusal.isEmpty())
        return outcome;
    outcome.pdf = comparisonDocumentPdf(a, b, post);
    outcome.fileName = comparisonFileName(a, b);
    return outcome;
}
