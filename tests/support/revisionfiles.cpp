/*
 * Builds assessment files from the published questionnaire sources and lists what those sources
 * contain. A file starts as an unanswered template from the program's own writer and is then
 * filled in with plain SQL over a test connection.
 */
#include "revisionfiles.h"

#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "skillkeycheck.h"
#include "testdb.h"

#include <QFile>

namespace {

const QString RevisionOneSource =
    QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/questionnaire-1.txt");

} // namespace

namespace RevisionFiles {

QString revisionOneFile(const QString& path, const QMap<int, int>& ratings, const QStringList& yesQuids)
{
    QString error;
    // Without a template no test can go on, so a failure ends the whole test program.
    if (!writeAssessmentTemplate(readQuestionnaireFile(RevisionOneSource).questionnaire, path, &error))
        qFatal("no template: %s", qPrintable(error));
    // The updates below need a file its owner can write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::Connection db(path);
    // The map's key is the rowid and its value the rating: {17: 2} sets Value to 2 in row 17.
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
        db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {it.value(), it.key()});
    for (const QString& quid : yesQuids)
        db.exec(QStringLiteral("UPDATE Yes SET State = 1 WHERE QUID = ?"), {quid});
    // No columns are named, so the seven values must match the Profile table in number and order.
    db.exec(QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', '05.03.2022', "
                           "'Сидоров', 'Петя', '01.04.2018')"));
    return path;
}

QStringList revisionOneQuestions()
{
    QStringList quids;
    for (const SourceQuestion& q : readQuestionnaireFile(RevisionOneSource).questionnaire.questions)
        quids.append(q.quid);
    return quids;
}

QList<SourceSkill> publishedSkills(int revision)
{
    const ParsedQuestionnaire parsed = readQuestionnaireFile(
        QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/") + publishedRevisionFileName(revision));
    if (!parsed.problems.isEmpty())
        qFatal("revision %d does not parse", revision);
    QList<SourceSkill> skills;
    for (const SourceQuestion& q : parsed.questionnaire.questions)
        skills += q.skills;
    return skills;
}

} // namespace RevisionFiles
