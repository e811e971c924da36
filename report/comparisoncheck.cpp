/*
 * Decides whether two assessments may be compared and, if they may, builds the comparison PDF and
 * its file name. checkComparison() stops at the first hard obstacle, in the order same file,
 * missing date, different questionnaires; a difference of children is reported apart from these.
 * compareAssessments() turns that report into a refusal unless the caller chose to go on, and
 * draws only after both tests.
 */
#include "comparisoncheck.h"

#include "comparisondocument.h"
#include "documentfilename.h"
#include "recordcomparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QString fileText(const AssessmentRecord& record)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(record.file));
}

// "Иванов Петр (дата рождения 12.03.2019)"; a name left empty reads as such.
QString childText(const ProfileRecord& profile)
{
    // A part made only of spaces counts as empty, so a surname "Иванов" with a blank first name
    // gives "Иванов" without a trailing space.
    QStringList names;
    for (const QString& part : {profile.childSurname, profile.childName})
        if (!part.simplified().isEmpty())
            names << part.simplified();
    const QString name = names.isEmpty() ? QStringLiteral("ребенок без имени") : names.join(QLatin1Char(' '));
    return QStringLiteral("%1 (дата рождения %2)")
        .arg(name, profile.birthDate.toString(QStringLiteral("dd.MM.yyyy")));
}

// One file under two names: one path through a link or "..", or two hard links. Where the
// system tells no file identity, the resolved paths decide.
bool sameFile(const AssessmentRecord& a, const AssessmentRecord& b)
{
    // Records without a path have no file to compare and must not pass for one file.
    if (a.file.isEmpty() || b.file.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // stat() follows symbolic links. Inode numbers are unique only within a device, so both
    // numbers must agree. When either call fails, the resolved paths below decide.
    struct stat infoA;
    struct stat infoB;
    if (::stat(QFile::encodeName(a.file).constData(), &infoA) == 0 &&
        ::stat(QFile::encodeName(b.file).constData(), &infoB) == 0)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
#endif
    const QString canonicalA = QFileInfo(a.file).canonicalFilePath();
    // The canonical path of a file that does not exist is empty; without the first test two such
    // files would count as one.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b.file).canonicalFilePath();
}

} // namespace

ComparisonCheck checkComparison(const AssessmentRecord& a, const AssessmentRecord& b)
{
    ComparisonCheck check;
    if (sameFile(a, b)) {
        check.refusal = QStringLiteral("Файл %1 выбран дважды: сравнивают две разные оценки. "
                                       "Выберите файл другой оценки.")
                            .arg(fileText(a));
        return check;
    }
    for (const AssessmentRecord* record : {&a, &b}) {
        // A stored profile always has its dates: without one the file has no profile yet.
        if (!record->profile.assessmentDate.isValid()) {
            check.refusal = QStringLiteral("В файле %1 нет анкеты с датой оценки, поэтому по нему "
                                           "нельзя понять, какая оценка раньше. Откройте его, "
                                           "заполните анкету и нажмите «Далее», затем повторите.")
                                .arg(fileText(*record));
            return check;
        }
    }
    const QuestionnaireMatch questionnaire = sameQuestionnaire(a, b);
    if (!questionnaire.same) {
        check.refusal = questionnaire.reason;
        return check;
    }
    // Reached only with an empty refusal, so at most one of the two texts is ever set. One arg()
    // call fills all four places in a single pass, so a "%2" inside a file name is printed as it
    // stands.
    if (!sameChild(a.profile, b.profile))
        check.differentChildren =
            QStringLiteral("Оценки относятся к разным детям: в файле %1 — %2, в файле %3 — %4.")
                .arg(fileText(a), childText(a.profile), fileText(b), childText(b.profile));
    return check;
}

ComparisonOutcome compareAssessments(const AssessmentRecord& a, const AssessmentRecord& b,
                                     DifferentChildren differentChildren)
{
    ComparisonOutcome outcome;
    const ComparisonCheck check = checkComparison(a, b);
    if (!check.refusal.isEmpty()) {
        outcome.refusal = check.refusal;
        return outcome;
    }
    if (!check.differentChildren.isEmpty() && differentChildren == DifferentChildren::Refuse) {
        outcome.refusal = check.differentChildren;
        return outcome;
    }
    // Both calls take the records in the caller's order.
    outcome.pdf = comparisonDocumentPdf(a, b);
    outcome.fileName = comparisonFileName(a, b);
    return outcome;
}
