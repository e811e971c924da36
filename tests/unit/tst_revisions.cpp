// Questionnaire revisions: files of the first questionnaire, made from its real published
// source, read and brought up to date by key with today's Talvenor.db; the stamps of unstamped,
// unknown and newer files; the content tool's key checks.

#include "assessmentsession.h"
#include "comparisoncheck.h"
#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "questionnairerevisions.h"
#include "revisionupdate.h"
#include "skillkeycheck.h"
#include "storeerror.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sources come from the source tree, the database from the build folder. Several tests compare
// the two, so the built Talvenor.db has to stand at the revision that the newest published source
// has.
const QString revisionsFolder = QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions");
const QString shippedSource = QStringLiteral(TALVENOR_SOURCE_DIR "/content/questionnaire.txt");
const QString contentPath = QStringLiteral(TALVENOR_BIN_DIR "/Talvenor.db");

// The parse is checked with qFatal because QVERIFY returns without a value and cannot stand in a
// function that returns something. A broken source thus ends the whole run instead of handing on a
// half-read questionnaire.
Questionnaire revisionSource(int number)
{
    const ParsedQuestionnaire parsed =
        readQuestionnaireFile(QDir(revisionsFolder).filePath(publishedRevisionFileName(number)));
    if (!parsed.problems.isEmpty())
        qFatal("revision %d does not parse", number);
    return parsed.questionnaire;
}

// Flattens the questions in source order, and that order matters: the skill at index i is the one
// whose rating lies in User row i + 1. The tests lean on this whenever they index with a row
// number minus one.
QList<SourceSkill> skillsOf(const Questionnaire& questionnaire)
{
    QList<SourceSkill> skills;
    for (const SourceQuestion& q : questionnaire.questions)
        skills += q.skills;
    return skills;
}

// One string per problem, such as "KeyMissing :6". The folder is cut off so that results do not
// depend on where the sources lie, and nothing stands before the colon when the source was parsed
// from a string.
QStringList lineOf(const ContentProblems& problems)
{
    QStringList lines;
    for (const ContentProblem& p : problems)
        lines << QStringLiteral("%1 %2:%3")
                     .arg(problemKindName(p.kind), QFileInfo(p.file).fileName())
                     .arg(p.line);
    return lines;
}

// Names and birth date repeat the Profile row that revisionFile inserts, so two assessments made
// with them are of the same child and differ only in the date, as a comparison needs.
ProfileRecord someProfile(const QDate& date)
{
    return {QStringLiteral("Иванова"), QStringLiteral("Мария"), QStringLiteral("Петровна"), date,
            QStringLiteral("Сидоров"), QStringLiteral("Петя"),  QDate(2018, 4, 1)};
}

} // namespace

// Tests the way of an assessment file through the revisions. The helpers write a file as a given
// published revision would have it, with ratings put in by SQL, and the tests then let
// checkRevision, updateToCurrentRevision and AssessmentSession loose on it. Expected rows are
// worked out from the published sources by key, since a skill's row number may change from one
// revision to the next while its key stays.
class TestRevisions : public QObject
{
    Q_OBJECT

private slots:
    void publishedRevisionsAndSourceKeysAreSound();
    // QtTest pairs a slot ending in _data with the slot of the same name without it and runs the
    // latter once for each row, so the two must be renamed together.
    void keyProblemsNameTheirLine_data();
    void keyProblemsNameTheirLine();
    void revisionOneFileIsReadOnItsOwnSkills();
    void migrationKeepsACopyAndMovesByKey();
    void migrationLeavesSkillsNewToTheRevisionUnrated();
    void revisionTwoRatingArrivesOnTheRewordedText();
    void copyIsMadeWhereverTheFileLies_data();
    void copyIsMadeWhereverTheFileLies();
    void stampsAndRowCountsTellTheRevision_data();
    void stampsAndRowCountsTellTheRevision();
    void newerFileIsRefusedForWriting();
    void mergedDuplicatesCarryTheHigherRating_data();
    void mergedDuplicatesCarryTheHigherRating();
    void aMergeOnceMadeStaysDeclared();

private:
    // A revision-1 assessment made from the real published source, with ratings on the given
    // rows and a profile.
    QString revisionOneFile(const QDir& dir, const QMap<int, int>& ratings, const QString& name = "r1.tlv");
    // The same for any published revision.
    QString revisionFile(int revision, const QDir& dir, const QMap<int, int>& ratings, const QString& name);
    // Lives as long as the test object and is used by the revision-1 reading test; the tests that
    // update files make a folder of their own, so names taken in one cannot disturb another.
    QTemporaryDir m_dir;
};

QString TestRevisions::revisionOneFile(const QDir& dir, const QMap<int, int>& ratings, const QString& name)
{
    return revisionFile(1, dir, ratings, name);
}

// Writes the revision's empty template, then sets ratings and profile by SQL, past the session,
// which would work with today's questionnaire. The keys of ratings are row numbers counted from 1;
// a number beyond the last row would change nothing and raise no error. Rows not listed stay as
// the template has them: not rated.
QString TestRevisions::revisionFile(int revision, const QDir& dir, const QMap<int, int>& ratings,
                                    const QString& name)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!writeAssessmentTemplate(revisionSource(revision), path, &error))
        qFatal("no template: %s", qPrintable(error));
    // The file is still to be written, by the SQL below and later by the update, so the owner gets
    // write permission whatever the template was left with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The connection lives only in this block, so it is gone before the path is handed to a
        // test that opens, copies or compares the file.
        TestDb::Connection db(path);
        // The map's key is the row and its value the rating, bound in the order of the question
        // marks: {10, 2} sets row 10 to 2.
        for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
            db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {it.value(), it.key()});
        // Dates are stored as text, day first: 01.04.2018 is the QDate(2018, 4, 1) of someProfile.
        db.exec(QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', '05.03.2022', "
                               "'Сидоров', 'Петя', '01.04.2018')"));
    }
    return path;
}

void TestRevisions::publishedRevisionsAndSourceKeysAreSound()
{
    const PublishedRevisions published = readPublishedRevisions(revisionsFolder);
    QVERIFY2(published.problems.isEmpty(), qPrintable(lineOf(published.problems).join('\n')));
    QCOMPARE(published.revisions.size(), 4);
    // A published revision's size is fixed for good: 282 and 289 rows are also how unstamped files
    // of revisions 1 and 2 are recognised, see stampsAndRowCountsTellTheRevision_data.
    QCOMPARE(skillsOf(published.revisions[0].questionnaire).size(), 282);
    QCOMPARE(skillsOf(published.revisions[1].questionnaire).size(), 289);
    QCOMPARE(skillsOf(published.revisions[2].questionnaire).size(), 298);
    QCOMPARE(skillsOf(published.revisions[3].questionnaire).size(), 299);
    const Questionnaire source = readQuestionnaireFile(shippedSource).questionnaire;
    // The shipped source is held against all published revisions at once, because merges declared
    // in earlier ones must still be there.
    const ContentProblems problems = checkSkillKeys(source, published.revisions);
    QVERIFY2(problems.isEmpty(), qPrintable(lineOf(problems).join('\n')));
}

void TestRevisions::keyProblemsNameTheirLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected"); // kind and line; empty when sound

    // Against published revision 1 (keys s001, s002, s003) below.
    const QString head = QStringLiteral("Revision: 2\nQUID: 1\nStatement: s\nQuestion: q\n");
    QTest::newRow("next revision, one key retired") << head + "s001 | 1 | 1 | a\ns004 | 1 | 1 | b\n"
                                                    << "";
    // A skill without a key still parses; it is the key check that objects, at the skill's own
    // line.
    QTest::newRow("key missing") << head + "s001 | 1 | 1 | a\n1 | 1 | b\n"
                                 << "KeyMissing :6";
    QTest::newRow("key twice") << head + "s001 | 1 | 1 | a\ns001 | 1 | 1 | b\n"
                               << "DuplicateKey :6";
    QTest::newRow("no revision line") << "QUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\n"
                                      << "RevisionMissing :0";
    // Only revision 1 is published, so 3 leaves out 2; the problem is put on the Revision line.
    QTest::newRow("revision skipped") << "Revision: 3\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\n"
                                      << "RevisionOrder :1";
    QTest::newRow("published revision changed")
        << "Revision: 1\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\ns003 | 1 | 1 | c\n"
        << "KeysChanged :6";
    // Under the same number and the same keys the texts may change freely.
    QTest::newRow("reworded published revision") << "Revision: 1\nQUID: 1\nStatement: s\nQuestion: q\n"
                                                    "s001 | 1 | 1 | x\ns002 | 1 | 1 | y\ns003 | 1 | 1 | z\n"
                                                 << "";

    // Merges: a retired key's rating goes to a skill of the field it had (all of field 1 here).
    const auto merged = [](const char* merges, const char* skills) {
        return QStringLiteral("Revision: 2\n%1QUID: 1\nStatement: s\nQuestion: q\n%2")
            .arg(QString::fromUtf8(merges), QString::fromUtf8(skills));
    };
    // The number after the key is the skill's field. s002 and s003 had field 1 and s001 still has
    // it, so both may go there; two keys may share one survivor.
    QTest::newRow("retired key merged into its field")
        << merged("Merged: s002 > s001\nMerged: s003 > s001\n", "s001 | 1 | 1 | a\ns004 | 2 | 1 | b\n") << "";
    // s002 would have both a row of its own and its rating sent elsewhere.
    QTest::newRow("merged key still in use")
        << merged("Merged: s002 > s001\n", "s001 | 1 | 1 | a\ns002 | 1 | 1 | b\n") << "KeyMergeInvalid :2";
    QTest::newRow("merged key never published")
        << merged("Merged: s009 > s001\n", "s001 | 1 | 1 | a\n") << "KeyMergeInvalid :2";
    QTest::newRow("merged into no skill")
        << merged("Merged: s002 > s008\n", "s001 | 1 | 1 | a\n") << "KeyMergeInvalid :2";
    // s002 had field 1 but s004 is in field 2, where the rating would count towards another field
    // of the report.
    QTest::newRow("merged into another field")
        << merged("Merged: s002 > s004\n", "s001 | 1 | 1 | a\ns004 | 2 | 1 | b\n") << "KeyMergeInvalid :2";
    QTest::newRow("one key merged twice")
        << merged("Merged: s002 > s001\nMerged: s002 > s004\n", "s001 | 1 | 1 | a\ns004 | 1 | 1 | b\n")
        << "KeyMergeInvalid :3";
}

void TestRevisions::keyProblemsNameTheirLine()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const ParsedQuestionnaire one =
        parseQuestionnaire(QStringLiteral("Revision: 1\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | "
                                          "a\ns002 | 1 | 1 | b\ns003 | 1 | 1 | c\n"));
    QVERIFY(one.problems.isEmpty());
    const ParsedQuestionnaire parsed = parseQuestionnaire(source);
    // The rows must parse without problems, so that whatever is found afterwards comes from the
    // key check alone.
    QVERIFY(parsed.problems.isEmpty());
    const ContentProblems problems =
        checkSkillKeys(parsed.questionnaire, {{1, QString(), one.questionnaire}});
    // The whole list is compared, so one problem too many fails the row just as a missing one
    // does, and an empty string means none at all.
    QCOMPARE(lineOf(problems).join('\n'), expected);
}

void TestRevisions::revisionOneFileIsReadOnItsOwnSkills()
{
    const QDir dir(m_dir.path());
    const QList<SourceSkill> one = skillsOf(revisionSource(1));
    // Rows whose skill moved, one that was replaced (a retired key) and the last row.
    QMap<int, int> ratings;
    int retiredRow = 0;
    // The store lives only inside the lambda; the revisions read from it are used long after it is
    // gone.
    const QuestionnaireRevisions revisions = [] {
        ContentStore content;
        content.connect(contentPath);
        return QuestionnaireRevisions::read(content);
    }();
    // rowOf gives 0 for a key the current revision no longer has, and real rows start at 1. The
    // first such skill is taken, and retiredRow stays 0 if there is none.
    for (int row = 1; row <= one.size(); ++row) {
        if (!retiredRow && revisions.rowOf(revisions.current(), one[row - 1].key) == 0)
            retiredRow = row;
    }
    QVERIFY(retiredRow > 0);
    ratings = {{10, 2}, {50, 1}, {200, 2}, {282, 1}, {retiredRow, 2}};
    const QString path = revisionOneFile(dir, ratings);

    // Reading does not bring the file up to date: it is reported as Older, and its record keeps
    // the texts, keys and fields of revision 1.
    AssessmentSession session(contentPath, QString());
    session.openReadOnly(path);
    QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Older);
    QCOMPARE(session.fileRevision().revision, 1);
    const AssessmentRecord record = session.record();
    QCOMPARE(record.revision, 1);
    int rated = 0;
    for (const FieldRecord& field : record.fields) {
        for (const RatedSkill& skill : field.skills) {
            // Row ids count from 1, the list from 0.
            const SourceSkill& own = one.at(skill.rowId - 1);
            QCOMPARE(skill.text, own.text);
            QCOMPARE(skill.key, own.key);
            QCOMPARE(field.num, own.fieldNum);
            // A row left unrated reads as 0 here, the same as the default asked of the map.
            QCOMPARE(skill.rating, ratings.value(skill.rowId, 0));
            // Adds 1 for each rating other than 0. All ratings put in are 1 or 2, so the total
            // below shows that every rated row turned up in some field and none twice.
            rated += skill.rating != 0;
        }
    }
    QCOMPARE(rated, ratings.size());

    // Compared with an assessment of today's revision: matched by key, not refused.
    const QString current = dir.filePath(QStringLiteral("today.tlv"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), current));
    // QFile::copy carries the permissions over as well, so a read-only Template.dat would give a
    // copy that cannot take a rating.
    QFile::setPermissions(current, QFile::ReadOwner | QFile::WriteOwner);
    {
        // This session ends with the block, so the one below reads what really reached the file.
        AssessmentSession later(contentPath, QString());
        later.openFile(current, AssessmentSession::Origin::Created);
        later.saveProfile(someProfile(QDate(2023, 3, 5)));
        // The skill of row 10 in revision 1, looked up by key because today's revision may have it
        // in another row.
        const int row = revisions.rowOf(revisions.current(), one.at(9).key);
        QVERIFY(row > 0);
        later.setRating(row, 1);
    }
    AssessmentSession readLater(contentPath, QString());
    readLater.openReadOnly(current);
    QCOMPARE(readLater.fileRevision().kind, FileRevision::Kind::Current);
    const AssessmentRecord laterRecord = readLater.record();
    QCOMPARE(laterRecord.revision, revisions.current());
    // The two records differ in revision, and an empty refusal means they may be compared all the
    // same.
    const ComparisonCheck check = checkComparison(record, laterRecord);
    QVERIFY2(check.refusal.isEmpty(), qPrintable(check.refusal));
}

void TestRevisions::migrationKeepsACopyAndMovesByKey()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QList<SourceSkill> one = skillsOf(revisionSource(1));
    ContentStore content;
    content.connect(contentPath);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    QMap<int, int> ratings;
    int kept = 0, retired = 0;
    for (int row = 1; row <= one.size(); row += 7) {
        // Every seventh row from 1 to 281 gets a rating, 41 in all, and since 7 is odd the values
        // alternate: row 1 gets 2, row 8 gets 1. A skill landing on its neighbour's rating would
        // thus often show.
        ratings.insert(row, row % 2 + 1);
        (revisions.rowOf(revisions.current(), one[row - 1].key) > 0 ? kept : retired) += 1;
    }
    // Without a retired skill among the chosen rows the count of retired ratings would prove
    // nothing.
    QVERIFY(retired > 0);
    const QString path = revisionOneFile(dir, ratings, QStringLiteral("Петя.tlv"));
    // A name taken already: the copy goes beside it, never over it.
    QFile taken(dir.filePath(QStringLiteral("Петя (вопросник 1).tlv")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();
    // The bytes are taken before the program first touches the file, as the copy must equal it to
    // the last byte. The lambda closes the file again.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const RevisionCheck first = checkRevision(contentPath, path);
    QVERIFY(first.isOlder());
    const RevisionUpdateResult result = updateToCurrentRevision(contentPath, path);
    // The plain name with "(вопросник 1)" is taken, so the copy gets the number 2 after it.
    QCOMPARE(result.copyPath, dir.filePath(QStringLiteral("Петя (вопросник 1) (2).tlv")));
    QCOMPARE(result.movedRatings, kept);
    QCOMPARE(result.retiredRatings, retired);
    QVERIFY(result.notice().contains(QString::number(retired)));
    QFile copy(result.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), before);
    QFile still(taken.fileName());
    QVERIFY(still.open(QIODevice::ReadOnly));
    QCOMPARE(still.readAll(), QByteArray("keep"));

    // Every rating under its key's row now; the profile as it was; the next check asks nothing.
    AssessmentSession session(contentPath, QString());
    session.openFile(path, AssessmentSession::Origin::Opened);
    QVERIFY(!session.isReadOnly());
    QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Current);
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it) {
        const int row = revisions.rowOf(revisions.current(), one[it.key() - 1].key);
        // A retired key has row 0 and nothing to look up. For the others a missing rating becomes
        // -1, which no rating put in can equal.
        if (row > 0)
            QCOMPARE(session.rating(row).value_or(-1), it.value());
    }
    QCOMPARE(session.readProfile()->childName, QStringLiteral("Петя"));
    // The update must give every skill of today a row in User, also those the old file had no row
    // for.
    QCOMPARE(session.skillsWithoutRatingRow(), 0);
    session.closeFile();
    QVERIFY(!checkRevision(contentPath, path).isOlder());
}

// A revision-1 file as earlier builds wrote it, 0 in every row: read as it is, and once brought up
// to date, every skill it had counts as rated and the skills added since do not.
void TestRevisions::migrationLeavesSkillsNewToTheRevisionUnrated()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QList<SourceSkill> one = skillsOf(revisionSource(1));
    // Holds the skills of revision 4, the current one, whatever the name says.
    const QList<SourceSkill> three = skillsOf(revisionSource(4));
    QSet<QString> oldKeys;
    for (const SourceSkill& skill : one)
        oldKeys.insert(skill.key);
    // Sorts today's skills by whether revision 1 had their key: those carried over count as rated
    // later, the rows of the others must stay empty.
    int carried = 0;
    QVector<int> newRows;
    for (int i = 0; i < three.size(); ++i) {
        if (oldKeys.contains(three[i].key))
            ++carried;
        else
            newRows.append(i + 1);
    }
    QVERIFY(!newRows.isEmpty());
    const QString path = revisionOneFile(dir, {{1, 2}}, QStringLiteral("zeros.tlv"));
    // Row 1 keeps its 2 and all others get 0, which is a rating too; only NULL means not rated.
    TestDb::exec(path, QStringLiteral("UPDATE User SET Value = 0 WHERE rowid > 1"));
    // Rated skills out of all of today's. The same numbers hold before and after the update, since
    // the count of an older file is also taken over today's skills.
    const RatedCount expected{carried, int(three.size())};
    {
        AssessmentSession older(contentPath, QString());
        older.openReadOnly(path);
        QCOMPARE(older.ratedCount(), expected);
    }

    updateToCurrentRevision(contentPath, path);
    AssessmentSession session(contentPath, QString());
    session.openFile(path, AssessmentSession::Origin::Opened);
    QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Current);
    QCOMPARE(session.ratedCount(), expected);
    for (int row : std::as_const(newRows)) {
        // rating() gives 0 both for a skill rated 0 and for one not rated, so only isRated tells
        // them apart. Both are checked here.
        QVERIFY(!session.isRated(row));
        QCOMPARE(session.rating(row), std::optional<int>(0));
    }
    // Looks into the file itself: as many empty rows as new skills, so no carried 0 was lost as
    // NULL.
    QCOMPARE(TestDb::value(path, QStringLiteral("SELECT count(*) FROM User WHERE Value IS NULL")).toInt(),
             int(newRows.size()));
    session.closeFile();
}

// A revision-2 file rated on a skill that later revisions reworded under the same key: once brought
// up to date, the rating stands on the skill's current text, and a skill revision 3 retired is
// counted, not carried.
void TestRevisions::revisionTwoRatingArrivesOnTheRewordedText()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QList<SourceSkill> two = skillsOf(revisionSource(2));
    const QList<SourceSkill> three = skillsOf(revisionSource(4));
    // Gives the row counted from 1, or 0 for a key the revision lacks; check for 0 before indexing
    // with row - 1.
    const auto rowOfKey = [](const QList<SourceSkill>& skills, const QString& key) {
        for (int i = 0; i < skills.size(); ++i)
            if (skills[i].key == key)
                return i + 1;
        return 0;
    };
    // s094 was reworded («Кивает, когда вы…» → «Кивает или говорит «ага»…»); s092 was retired.
    const int rewordedRow = rowOfKey(two, QStringLiteral("s094"));
    const int retiredRow = rowOfKey(two, QStringLiteral("s092"));
    QVERIFY(rewordedRow > 0 && retiredRow > 0);
    QVERIFY(rowOfKey(three, QStringLiteral("s092")) == 0);
    const int newRow = rowOfKey(three, QStringLiteral("s094"));
    QVERIFY(newRow > 0);
    // If the texts were equal, the check further down could not tell the current text from the old
    // one.
    QVERIFY(two[rewordedRow - 1].text != three[newRow - 1].text);

    const QString path =
        revisionFile(2, dir, {{rewordedRow, 2}, {retiredRow, 1}}, QStringLiteral("Петя.tlv"));
    QVERIFY(checkRevision(contentPath, path).isOlder());
    const RevisionUpdateResult result = updateToCurrentRevision(contentPath, path);
    QCOMPARE(result.movedRatings, 1);
    QCOMPARE(result.retiredRatings, 1);

    AssessmentSession session(contentPath, QString());
    session.openReadOnly(path);
    QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Current);
    int rated = 0;
    for (const FieldRecord& field : session.record().fields) {
        for (const RatedSkill& skill : field.skills) {
            // Unrated skills read as 0 and are passed over; the two ratings put in were 2 and 1.
            if (skill.rating == 0)
                continue;
            ++rated;
            QCOMPARE(skill.key, QStringLiteral("s094"));
            QCOMPARE(skill.text, three[newRow - 1].text);
            QCOMPARE(skill.rating, 2);
        }
    }
    // One rating and no more: the 1 given to the retired s092 did not turn up on any other skill.
    QCOMPARE(rated, 1);
}

void TestRevisions::copyIsMadeWhereverTheFileLies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("linkAtTheCopysName");
    // QFile::exists says false for a link whose target is missing, so asking it alone would take
    // this name for free.
    QTest::newRow("a dangling link at the copy's name") << QStringLiteral("Петя.tlv") << true;
    // 240 bytes: the copy's mark would take the name past 255.
    QTest::newRow("a name of 240 bytes") << QString(118, QChar(0x0436)) + QStringLiteral(".tlv") << false;
}

// Where the copy's first name cannot be had, the update still keeps a copy: under the next
// number, or under a shortened name.
void TestRevisions::copyIsMadeWhereverTheFileLies()
{
    QFETCH(QString, name);
    QFETCH(bool, linkAtTheCopysName);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString path = revisionOneFile(dir, {{10, 2}}, name);
    if (linkAtTheCopysName)
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                            dir.filePath(QStringLiteral("Петя (вопросник 1).tlv"))));
    const RevisionUpdateResult result = updateToCurrentRevision(contentPath, path);
    // isFile follows links, so a link has to be ruled out separately.
    QVERIFY(QFileInfo(result.copyPath).isFile() && !QFileInfo(result.copyPath).isSymLink());
    // File systems such as ext4 limit a name in bytes, not characters, hence the size in UTF-8.
    QVERIFY(QFileInfo(result.copyPath).fileName().toUtf8().size() <= 255);
    QVERIFY(QFileInfo(result.copyPath).fileName().contains(QStringLiteral("(вопросник 1)")));
    // Had the copy been written through the link, its target would exist now.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    // The copy must still be stamped as revision 1, not as the revision the file was brought to.
    QCOMPARE(TestDb::value(result.copyPath, QStringLiteral("PRAGMA user_version")).toInt(), 1);
}

void TestRevisions::stampsAndRowCountsTellTheRevision_data()
{
    QTest::addColumn<int>("applicationId");
    QTest::addColumn<int>("userVersion");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("revision");
    // Columns and kinds are plain int, so QtTest can store and print them without the enum being
    // declared to it.
    const int ours = AssessmentApplicationId;
    // With both stamps 0 the row count decides: 282 is revision 1 and 289 is revision 2.
    QTest::newRow("unstamped, 282 rows") << 0 << 0 << 282 << int(FileRevision::Kind::Older) << 1;
    QTest::newRow("unstamped, 289 rows") << 0 << 0 << 289 << int(FileRevision::Kind::Older) << 2;
    // One row more than revision 2 and no revision's size: the file is not guessed to be the
    // nearest one.
    QTest::newRow("unstamped, 290 rows") << 0 << 0 << 290 << int(FileRevision::Kind::Unknown) << 0;
    // Once stamped, the stamp decides and the row count is not asked: 5 rows are still revision 1.
    QTest::newRow("stamped 1, any rows") << ours << 1 << 5 << int(FileRevision::Kind::Older) << 1;
    QTest::newRow("stamped 2") << ours << 2 << 289 << int(FileRevision::Kind::Older) << 2;
    QTest::newRow("stamped 3") << ours << 3 << 298 << int(FileRevision::Kind::Older) << 3;
    // The rows stamped 4 and 5, like the check of current() in the test, follow the newest
    // revision and must be moved on with it.
    QTest::newRow("stamped 4") << ours << 4 << 299 << int(FileRevision::Kind::Current) << 4;
    QTest::newRow("stamped 5") << ours << 5 << 299 << int(FileRevision::Kind::Newer) << 5;
    // Our application id with version 0 is Unknown, even though 289 rows without any stamp would
    // pass for revision 2.
    QTest::newRow("stamped 0") << ours << 0 << 289 << int(FileRevision::Kind::Unknown) << 0;
}

void TestRevisions::stampsAndRowCountsTellTheRevision()
{
    QFETCH(int, applicationId);
    QFETCH(int, userVersion);
    QFETCH(int, rows);
    QFETCH(int, kind);
    QFETCH(int, revision);
    ContentStore content;
    content.connect(contentPath);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    // Checked first, so that a new revision fails here with a clear number and not in the kinds
    // below.
    QCOMPARE(revisions.current(), 4);
    const FileRevision file = revisions.identify({applicationId, userVersion, rows});
    QCOMPARE(int(file.kind), kind);
    QCOMPARE(file.revision, revision);
}

void TestRevisions::newerFileIsRefusedForWriting()
{
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("new.tlv"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TestDb::Connection db(path);
        // Far above any revision published here, so the file stays newer when further ones are
        // added.
        db.exec(QStringLiteral("PRAGMA user_version = 1000"));
    }
    QVERIFY(checkRevision(contentPath, path).newerRefusal().contains(QStringLiteral("обновите программу")));
    AssessmentSession session(contentPath, QString());
    // openFile takes a newer file but makes the session read-only, while openReadOnly, at the end
    // of this test, throws: its questionnaire is not known here.
    session.openFile(path, AssessmentSession::Origin::Opened);
    QVERIFY(session.isReadOnly());
    try {
        session.setRating(1, 2);
        QFAIL("a newer file took a rating");
    } catch (const StoreError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("обновите программу")), qPrintable(error.message()));
    }
    session.closeFile();
    AssessmentSession reader(contentPath, QString());
    QVERIFY_THROWS_EXCEPTION(StoreError, reader.openReadOnly(path));
}

// Two skills of one field that a revision made one: a file of an earlier revision brings the
// higher of their two ratings to the survivor, since the report cell showed it already. A key
// retired for good, or moved to another field under a new key, carries nothing.
void TestRevisions::mergedDuplicatesCarryTheHigherRating_data()
{
    QTest::addColumn<int>("revision");
    // Keyed by skill, not row, because rows differ between revisions; the test finds the rows
    // itself.
    QTest::addColumn<QVariantMap>("ratings");  // key in that revision → rating
    QTest::addColumn<QVariantMap>("expected"); // key now → rating; an absent value: not rated
    QTest::addColumn<int>("moved");            // ratings that arrive, 0 included
    QTest::addColumn<int>("retired");          // ratings left in the copy, 0 included

    // s350 («картинку наклеек») was merged into s137 in field 25; s360 into s195 in field 31.
    QTest::newRow("merged key higher")
        << 3 << QVariantMap{{"s350", 2}, {"s137", 1}} << QVariantMap{{"s137", 2}} << 1 << 0;
    QTest::newRow("survivor higher") << 3 << QVariantMap{{"s350", 1}, {"s137", 2}} << QVariantMap{{"s137", 2}}
                                     << 1 << 0;
    QTest::newRow("survivor never rated")
        << 3 << QVariantMap{{"s360", 1}} << QVariantMap{{"s195", 1}} << 1 << 0;
    // The rating of s001 arrives and makes moved 1, though the row looks only at s137: a merge of
    // two unrated skills must leave the survivor unrated, not 0.
    QTest::newRow("neither rated") << 3 << QVariantMap{{"s001", 2}} << QVariantMap{{"s137", QVariant()}} << 1
                                   << 0;
    // A merge that revision 3 made, kept for files of revision 2.
    QTest::newRow("revision-2 merge")
        << 2 << QVariantMap{{"s138", 2}, {"s137", 0}} << QVariantMap{{"s137", 2}} << 1 << 0;
    // «Не используется» arrives and is counted like any other rating.
    QTest::newRow("not used carried")
        << 3 << QVariantMap{{"s001", 0}, {"s002", 1}} << QVariantMap{{"s001", 0}, {"s002", 1}} << 2 << 0;
    // s132 was retired, its field given a new skill (s366): nothing carried.
    QTest::newRow("plain retirement")
        << 3 << QVariantMap{{"s132", 2}} << QVariantMap{{"s366", QVariant()}} << 0 << 1;
    // A 0 left behind in the copy is counted as retired like any other rating.
    QTest::newRow("not used retired")
        << 3 << QVariantMap{{"s132", 0}} << QVariantMap{{"s366", QVariant()}} << 0 << 1;
    // s330 moved from field 6 to field 5 as s364: nothing carried, not even to its new text.
    QTest::newRow("moved to another field")
        << 3 << QVariantMap{{"s330", 2}} << QVariantMap{{"s364", QVariant()}} << 0 << 1;
}

void TestRevisions::mergedDuplicatesCarryTheHigherRating()
{
    QFETCH(int, revision);
    QFETCH(QVariantMap, ratings);
    QFETCH(QVariantMap, expected);
    QFETCH(int, moved);
    QFETCH(int, retired);
    QTemporaryDir tmp;
    const QList<SourceSkill> old = skillsOf(revisionSource(revision));
    // Turns the keys into row numbers of the old revision, which is what revisionFile wants.
    QMap<int, int> rows;
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it) {
        for (int i = 0; i < old.size(); ++i)
            if (old[i].key == it.key())
                rows.insert(i + 1, it.value().toInt());
    }
    // A key that the revision does not have would be dropped silently above; this catches it.
    QCOMPARE(rows.size(), ratings.size());
    const QString path = revisionFile(revision, QDir(tmp.path()), rows, QStringLiteral("Петя.tlv"));

    const RevisionUpdateResult result = updateToCurrentRevision(contentPath, path);
    QCOMPARE(result.retiredRatings, retired);
    ContentStore content;
    content.connect(contentPath);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    AssessmentSession session(contentPath, QString());
    session.openReadOnly(path);
    QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Current);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const int row = revisions.rowOf(revisions.current(), it.key());
        QVERIFY2(row > 0, qPrintable(it.key()));
        // An invalid QVariant in the table stands for "not rated", which a rating of 0 is not.
        QCOMPARE(session.isRated(row), it.value().isValid());
        if (it.value().isValid())
            QCOMPARE(session.rating(row), std::optional<int>(it.value().toInt()));
    }
    // Each rating lands once: a merged pair counts as one moved rating; the notice says so.
    QCOMPARE(result.movedRatings, moved);
    // The dash before and the full stop after the number make it match whole, so 1 is not found in
    // 12.
    QVERIFY2(result.notice().contains(QStringLiteral("перенесено оценок — %1.").arg(moved)),
             qPrintable(result.notice()));
    // Counts the zeros too, but no NULL. With exactly as many values in the file as ratings moved,
    // nothing landed on a skill the table does not name.
    QCOMPARE(TestDb::value(path, QStringLiteral("SELECT count(*) FROM User WHERE Value IS NOT NULL")).toInt(),
             moved);
}

// Files of every earlier revision still need a merge, so the next revision must repeat it.
void TestRevisions::aMergeOnceMadeStaysDeclared()
{
    const ParsedQuestionnaire one = parseQuestionnaire(QStringLiteral(
        "Revision: 1\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\ns002 | 1 | 1 | b\n"));
    const ParsedQuestionnaire two = parseQuestionnaire(QStringLiteral(
        "Revision: 2\nMerged: s002 > s001\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\n"));
    QVERIFY(one.problems.isEmpty() && two.problems.isEmpty());
    // Revision 2 both made the merge and is published, so s002 is missing from the newest
    // published keys and known only from revision 1.
    const QList<PublishedRevision> published{{1, QString(), one.questionnaire},
                                             {2, QString(), two.questionnaire}};
    const auto problemsOf = [&](const QString& source) {
        const ParsedQuestionnaire parsed = parseQuestionnaire(source);
        return lineOf(checkSkillKeys(parsed.questionnaire, published)).join('\n');
    };
    QCOMPARE(problemsOf("Revision: 3\nMerged: s002 > s001\nQUID: 1\nStatement: s\nQuestion: q\n"
                        "s001 | 1 | 1 | a\n"),
             QString());
    // The merge is not declared any more, so there is no line of its own to blame and the problem
    // goes to the Revision line.
    QCOMPARE(problemsOf("Revision: 3\nQUID: 1\nStatement: s\nQuestion: q\ns001 | 1 | 1 | a\n"),
             QStringLiteral("KeyMergeInvalid :1"));
    // The survivor merged on in its turn: the older merge follows the chain to the skill now.
    QCOMPARE(problemsOf("Revision: 3\nMerged: s002 > s001\nMerged: s001 > s003\nQUID: 1\nStatement: s\n"
                        "Question: q\ns003 | 1 | 1 | c\n"),
             QString());
}

QTEST_MAIN(TestRevisions)
#include "tst_revisions.moc"
