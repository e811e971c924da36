// A new assessment of the same child begun from the last one, read back from disk: every rating
// of a revision-1 file carried by key to today's skill and marked as carried, the yes answers and
// the profile with the new date, no comment; the marks cleared one by one and by field; the new
// file never replacing anything; the name proposed for it; the report's sentence.
#include "assessmentsession.h"
#include "carriednote.h"
#include "datafilewriter.h"
#include "historyreader.h"
#include "popplertools.h"
#include "questionnairefixture.h"
#include "questionnaireparser.h"
#include "reassessment.h"
#include "recordreader.h"
#include "reportdocument.h"
#include "revisionfiles.h"
#include "skillkeycheck.h"
#include "storeerror.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The merges a revision declares: retired key → the key that holds its rating now.
QHash<QString, QString> mergesOf(int revision)
{
    // A key that took part in no merge has no entry here, so callers look keys up with value(key,
    // key) and get the key itself back.
    QHash<QString, QString> merges;
    const ParsedQuestionnaire parsed = readQuestionnaireFile(
        QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/") + publishedRevisionFileName(revision));
    for (const KeyMerge& merge : parsed.questionnaire.merges)
        merges.insert(merge.from, merge.into);
    return merges;
}

// The rating a skill gets in the earlier file, by its key: every third skill unrated.
int ratingOf(const QString& key)
{
    // The first character of the key is dropped and the rest read as a number. Number 6 gives -1,
    // 4 gives 2, 5 gives (5 / 3) % 2 = 1 and 8 gives (8 / 3) % 2 = 0, so the file holds all three
    // ratings as well as unrated skills.
    const int number = key.mid(1).toInt();
    return number % 3 == 0 ? -1 : number % 3 == 1 ? 2 : (number / 3) % 2;
}

// A path that cannot be opened, a dangling link among them, hashes to an empty array. An existing
// empty file still gives 32 bytes, so a file that comes into being between two calls shows up as a
// difference.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Earlier goes into the source profile as dd.MM.yyyy text and is expected back from the marks in
// ISO form, 2022-03-05; Today is passed to createReassessment() as the date of the new assessment.
const QDate Earlier(2022, 3, 5);
const QDate Today(2024, 6, 20);

} // namespace

// The data files are copied once for the whole run and read by the tests, while whatever a test
// writes goes into a directory that init() makes anew. Qt Test calls init() before each test
// function and each data row, so the same file names can be used again without meeting earlier
// files.
class TestReassessment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void carriesEveryRatingOfAnOlderFileByKey();
    void marksClearOneByOneAndByField();
    void carriesRatingsOfAQuestionnaireWithoutKeys();
    void neverReplacesAnExistingFile_data();
    void neverReplacesAnExistingFile();
    void refusesASourceWithoutAProfile();
    void proposedNameIsNeverTaken();
    void reportSentence_data();
    void reportSentence();
    void reportDocumentSaysWhileMarksRemain();
    void historyFilesReadInOrderWithTheirFailures();

private:
    // A revision-1 assessment: every skill rated by ratingOf(), two questions answered yes, a
    // comment, a profile assessed on Earlier.
    QString revisionOneFile(const QString& name);
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString work(const QString& name) const { return m_work->filePath(name); }

    // Filled once by initTestCase() and shared by the tests, so nothing may be written into it
    // after that.
    QTemporaryDir m_data;
    // Held by pointer so that init() can replace it; the old directory and its files are deleted
    // when the new one is assigned.
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestReassessment::initTestCase()
{
    QVERIFY(m_data.isValid());
    copyShippedDataFiles(m_data.path());
}

void TestReassessment::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// Writes an empty assessment from the first published questionnaire and then fills it in with
// plain SQL, so the source does not depend on the session code that the tests also use.
QString TestReassessment::revisionOneFile(const QString& name)
{
    const QString path = work(name);
    const ParsedQuestionnaire parsed = readQuestionnaireFile(
        QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/") + publishedRevisionFileName(1));
    QString error;
    // QVERIFY cannot be used here, because it returns without a value and this function returns a
    // QString; qFatal() ends the run instead.
    if (!writeAssessmentTemplate(parsed.questionnaire, path, &error))
        qFatal("no template: %s", qPrintable(error));
    // The updates below need a writable file, whatever mode the template was written with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::Connection db(path);
    // One transaction around all the updates. Without it SQLite would commit each UPDATE by
    // itself, with a write to disk for each rated skill.
    db.exec(QStringLiteral("BEGIN"));
    const QList<SourceSkill> skills = RevisionFiles::publishedSkills(1);
    // Rowids in User count from 1 and the list from 0, so skill at(0) is row 1. A skill with
    // rating -1 is skipped and keeps what the template holds, while 0 is a real rating and is
    // written.
    for (int row = 1; row <= skills.size(); ++row)
        if (const int rating = ratingOf(skills.at(row - 1).key); rating >= 0)
            db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {rating, row});
    db.exec(QStringLiteral("UPDATE Yes SET State = 1 WHERE rowid IN (1, 2)"));
    // The comment is there to be left behind: the new file must hold none.
    db.exec(QStringLiteral("UPDATE Fields SET FieldComment = 'Было в прошлый раз' WHERE FieldNum = 12"));
    // The fourth column is the assessment date, the one value of the profile that the new file has
    // to change.
    db.exec(
        QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', ?, 'Сидоров', 'Петя', "
                       "'01.04.2018')"),
        {Earlier.toString(QStringLiteral("dd.MM.yyyy"))});
    db.exec(QStringLiteral("COMMIT"));
    return path;
}

// The expected rows are worked out here from the published skill lists and the declared merges,
// then compared with what createReassessment() wrote, so a skill carried to the wrong row or left
// out makes the lists differ.
void TestReassessment::carriesEveryRatingOfAnOlderFileByKey()
{
    const QString source = revisionOneFile(QStringLiteral("Сидоров Петя 2022.tlv"));
    const QByteArray sourceBefore = hashOf(source);
    const QString target = work(QStringLiteral("Сидоров Петя 2024.tlv"));

    const ReassessmentResult result = createReassessment(
        data(QStringLiteral("Talvenor.db")), data(QStringLiteral("Template.dat")), source, target, Today);

    // Today's skills by key, each with the rating its key had in the first questionnaire.
    // A skill that two earlier ones became takes the higher rating of the two.
    QHash<QString, int> earlier;
    const QList<SourceSkill> one = RevisionFiles::publishedSkills(1);
    // Revision 4 stands for today's questionnaire in this test, both for the merges and for the
    // list of current skills.
    const QHash<QString, QString> merges = mergesOf(4);
    for (const SourceSkill& skill : one) {
        // An unmerged skill stands under its own key.
        const QString key = merges.value(skill.key, skill.key);
        // The default of -1 lets the first skill of a key set its rating as it is. If two merged
        // skills have ratings -1 and 2, the key ends with 2; with 1 and 0 it stays at 1, whichever
        // comes first.
        earlier.insert(key, std::max(earlier.value(key, -1), ratingOf(skill.key)));
    }
    const QList<SourceSkill> current = RevisionFiles::publishedSkills(4);
    QStringList expectedValues;
    QStringList expectedMarks;
    QSet<QString> currentKeys;
    for (int row = 1; row <= current.size(); ++row) {
        const QString key = current.at(row - 1).key;
        currentKeys.insert(key);
        // A skill that is new since the first questionnaire has no entry, so it gets -1 and is
        // expected as NULL, the same as one left unrated.
        const int rating = earlier.value(key, -1);
        expectedValues << QStringLiteral("%1|%2").arg(row).arg(rating < 0 ? QStringLiteral("NULL")
                                                                          : QString::number(rating));
        // A rating of 0 is carried and marked too; only unrated skills go without a mark.
        if (rating >= 0)
            expectedMarks << QStringLiteral("%1|%2|2022-03-05").arg(row).arg(key);
    }
    int retired = 0;
    // Counts the earlier skills whose key, after merging, is gone from today's list. Ratings of 0
    // are left out of this count, unlike the count of carried ratings, so result.retiredRatings is
    // compared on that footing.
    for (const SourceSkill& skill : one)
        retired += !currentKeys.contains(merges.value(skill.key, skill.key)) && ratingOf(skill.key) > 0;
    // The questionnaires differ: some skills are new, some retired, some moved to other rows.
    QVERIFY(retired > 0);
    // Counts keys present in both lists but on different rows. Were there none, copying ratings
    // row by row would pass as well and the test would not show that the key decides. The size
    // check comes first so that at() is not reached beyond the end of the shorter list.
    int moved = 0;
    for (int row = 1; row <= one.size(); ++row)
        moved += currentKeys.contains(one.at(row - 1).key) &&
                 (row > current.size() || current.at(row - 1).key != one.at(row - 1).key);
    QVERIFY(moved > 0);
    // About a third of the earlier skills are unrated by ratingOf() itself, so the unrated rows
    // have to outnumber that third for the new skills to show among them.
    QVERIFY(expectedValues.filter(QStringLiteral("|NULL")).size() > one.size() / 3);

    // Both lists are in row order, so a rating on the wrong row fails here even when the set of
    // values is right.
    QCOMPARE(TestDb::rows(target, QStringLiteral("SELECT rowid, Value FROM User ORDER BY rowid")),
             expectedValues);
    QCOMPARE(TestDb::rows(target,
                          QStringLiteral("SELECT Row, SkillKey, FromDate FROM CarriedRatings ORDER BY Row")),
             expectedMarks);
    QCOMPARE(result.carriedRatings, expectedMarks.size());
    QCOMPARE(result.retiredRatings, retired);
    QCOMPARE(result.from, Earlier);
    QCOMPARE(result.path, target);

    // The profile with the new date; no comment; the yes answers kept, and a question with a
    // carried rating counts as answered.
    QCOMPARE(TestDb::rows(target, QStringLiteral("SELECT * FROM Profile")),
             QStringList{QStringLiteral("Иванова|Мария|Петровна|20.06.2024|Сидоров|Петя|01.04.2018")});
    // In SQL a NULL compared with '' is not true, so a NULL comment and an empty one both count as
    // no comment.
    QCOMPARE(
        TestDb::value(target, QStringLiteral("SELECT count(*) FROM Fields WHERE FieldComment <> ''")).toInt(),
        0);
    // The answers are matched by QUID and not by row, since a question may sit on another row in
    // today's questionnaire.
    const QStringList answered = TestDb::rows(source, QStringLiteral("SELECT QUID FROM Yes WHERE State = 1"));
    for (const QString& quid : answered)
        QCOMPARE(
            TestDb::value(target, QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {quid}).toInt(), 1);
    QVERIFY(result.carriedAnswers >= answered.size());

    // A file the program opens as its own, at the program's revision; the earlier file unchanged.
    AssessmentSession session(data(QStringLiteral("Talvenor.db")), data(QStringLiteral("Template.dat")));
    QCOMPARE(session.problemWith(target), QString());
    session.openFile(target, AssessmentSession::Origin::Opened);
    QVERIFY(!session.isReadOnly());
    // The only ratings in the new file are carried ones, so the session must count exactly as many
    // as there are marks.
    QCOMPARE(session.ratedCount().rated, expectedMarks.size());
    session.closeFile();
    QCOMPARE(hashOf(source), sourceBefore);
    // Read after the session has opened and closed the file: looking at an assessment must not
    // take its marks off.
    QCOMPARE(carriedRatings(target).size(), expectedMarks.size());
}

// A questionnaire whose skills carry no keys (a small one of a test, an old one) still carries
// every rating row by row, and marks each with an empty key.
void TestReassessment::carriesRatingsOfAQuestionnaireWithoutKeys()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1а"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1а"), 1, 1).skill(QStringLiteral("1а"), 1, 2).skill(QStringLiteral("1а"), 2, 3);
    const QString folder = work(QStringLiteral("keyless"));
    QVERIFY(QDir().mkpath(folder));
    // The questionnaire and the empty template land in one folder, under the same two names as the
    // shipped files, and createReassessment() is given that pair below.
    q.writeInto(folder);
    const QString source = work(QStringLiteral("keyless/Петя.tlv"));
    QVERIFY(QFile::copy(folder + QStringLiteral("/Template.dat"), source));
    // QFile::copy() takes the permissions over from the template, and the updates below need a
    // writable file.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::exec(source,
                 QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', '05.03.2022', "
                                "'Сидоров', 'Петя', '01.04.2018')"));
    // All values are cleared first, so that rows 1 and 3 are the only ratings in the source,
    // whatever the template started with.
    TestDb::exec(source, QStringLiteral("UPDATE User SET Value = NULL"));
    TestDb::exec(source, QStringLiteral("UPDATE User SET Value = 2 WHERE rowid = 1"));
    TestDb::exec(source, QStringLiteral("UPDATE User SET Value = 1 WHERE rowid = 3"));

    const QString target = work(QStringLiteral("keyless/Петя 2.tlv"));
    const ReassessmentResult result =
        createReassessment(folder + QStringLiteral("/Talvenor.db"), folder + QStringLiteral("/Template.dat"),
                           source, target, Today);
    QCOMPARE(result.carriedRatings, 2);
    // With no key the middle column is empty, which leaves the two bars side by side. Row 2 was
    // unrated and has no mark.
    QCOMPARE(TestDb::rows(target,
                          QStringLiteral("SELECT Row, SkillKey, FromDate FROM CarriedRatings ORDER BY Row")),
             (QStringList{QStringLiteral("1||2022-03-05"), QStringLiteral("3||2022-03-05")}));
    // Row 2 is NULL in the source, so its 0 was not carried over; it is what this new file holds
    // for a skill that brought no rating.
    QCOMPARE(TestDb::rows(target, QStringLiteral("SELECT rowid, Value FROM User ORDER BY rowid")),
             (QStringList{QStringLiteral("1|2"), QStringLiteral("2|0"), QStringLiteral("3|1")}));
}

// clearCarriedRatings() returns how many marks it really removed, and the test follows that number
// through a single row, a repeated row and a group.
void TestReassessment::marksClearOneByOneAndByField()
{
    const QString source = revisionOneFile(QStringLiteral("a.tlv"));
    const QString target = work(QStringLiteral("b.tlv"));
    createReassessment(data(QStringLiteral("Talvenor.db")), data(QStringLiteral("Template.dat")), source,
                       target, Today);
    const QVector<CarriedRatings::Mark> marks = carriedRatings(target);
    // The rows at indexes 0 to 3 are cleared below, and some marks must remain after them for the
    // comparison of what is left to mean anything.
    QVERIFY(marks.size() > 10);
    QCOMPARE(summarizeCarried(marks).count, int(marks.size()));
    QCOMPARE(summarizeCarried(marks).from, Earlier);
    // Kept to compare with later, since clearing marks must not touch the User table.
    const QString values = TestDb::rows(target, QStringLiteral("SELECT rowid, Value FROM User")).join(',');

    // One rating set or confirmed; then the rest of a field's at once, with a row never marked.
    QCOMPARE(clearCarriedRatings(target, {marks.at(0).row}), 1);
    // The same row a second time removes nothing and is no error.
    QCOMPARE(clearCarriedRatings(target, {marks.at(0).row}), 0);
    // Four rows are asked for and three are counted, because row 100000 has no mark.
    QCOMPARE(clearCarriedRatings(target, {marks.at(1).row, marks.at(2).row, marks.at(3).row, 100000}), 3);
    QVector<int> left;
    for (const CarriedRatings::Mark& mark : carriedRatings(target))
        left << mark.row;
    QVector<int> expected;
    // Marks 0 to 3 are gone by now, so the rest starts at index 4, in the order it had before.
    for (qsizetype i = 4; i < marks.size(); ++i)
        expected << marks.at(i).row;
    QCOMPARE(left, expected);
    // Taking a mark off leaves the rating as it was.
    QCOMPARE(TestDb::rows(target, QStringLiteral("SELECT rowid, Value FROM User")).join(','), values);

    // A file made otherwise has no marks, and clearing makes no table in it.
    QCOMPARE(carriedRatings(source).size(), 0);
    QCOMPARE(clearCarriedRatings(source, {1, 2}), 0);
    QCOMPARE(TestDb::value(source,
                           QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'CarriedRatings'"))
                 .toInt(),
             0);
}

void TestReassessment::neverReplacesAnExistingFile_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a file") << "link";
    // This link points at a path where no file exists, so a plain existence check, which follows
    // links, would take the name for free.
    QTest::newRow("a link to nowhere") << "dangling";
}

// In all three cases createReassessment() has to throw and leave the name, and whatever it leads
// to, as they were.
void TestReassessment::neverReplacesAnExistingFile()
{
    QFETCH(QString, what);
    const QString source = revisionOneFile(QStringLiteral("a.tlv"));
    const QString other = work(QStringLiteral("другая.tlv"));
    // This is the file the link case points at; a write through the link would change its hash.
    QVERIFY(QFile::copy(source, other));
    const QByteArray otherBefore = hashOf(other);
    const QString target = work(QStringLiteral("новая.tlv"));
    if (what == QLatin1String("file"))
        QVERIFY(QFile::copy(source, target));
    else
        QVERIFY(QFile::link(what == QLatin1String("link") ? other : work(QStringLiteral("нет.tlv")), target));
    // For the dangling link this is empty, and it must still be empty after the call.
    const QByteArray targetBefore = hashOf(target);

    QVERIFY_THROWS_EXCEPTION(StoreError,
                             createReassessment(data(QStringLiteral("Talvenor.db")),
                                                data(QStringLiteral("Template.dat")), source, target, Today));
    QCOMPARE(hashOf(target), targetBefore);
    QCOMPARE(hashOf(other), otherBefore);
    // Opening the dangling link for writing would create the file it points at, so that file must
    // still be absent.
    QVERIFY(!QFileInfo::exists(work(QStringLiteral("нет.tlv"))));
}

// The source is a bare copy of the template, in which no profile has been filled in.
void TestReassessment::refusesASourceWithoutAProfile()
{
    const QString source = work(QStringLiteral("без анкеты.tlv"));
    QVERIFY(QFile::copy(data(QStringLiteral("Template.dat")), source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    const QString target = work(QStringLiteral("новая.tlv"));
    // Caught by hand and not with QVERIFY_THROWS_EXCEPTION, because the text of the message is
    // checked as well as its type.
    try {
        createReassessment(data(QStringLiteral("Talvenor.db")), data(QStringLiteral("Template.dat")), source,
                           target, Today);
        QFAIL("a source without a profile was taken");
    } catch (const StoreError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("нет профиля")), qPrintable(error.message()));
    }
    // The refusal must leave no half-made file under the new name.
    QVERIFY(!QFileInfo::exists(target));
}

void TestReassessment::proposedNameIsNeverTaken()
{
    // Only the folder is created, not this file: the proposed name is built from the path of the
    // source and lands beside it.
    const QString source = work(QStringLiteral("Оценки/старая.tlv"));
    QVERIFY(QDir().mkpath(work(QStringLiteral("Оценки"))));
    const QString first = work(QStringLiteral("Оценки/Сидоров Петя 20.06.2024.tlv"));
    // The spaces around the surname are trimmed before the name is put together.
    QCOMPARE(reassessmentFileName(source, QStringLiteral(" Сидоров "), QStringLiteral("Петя"), Today), first);
    QFile taken(first);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    // The second name is taken by a link to nowhere, which QFileInfo::exists() reports as absent.
    // It must count as taken all the same, so the next proposal is (3).
    QVERIFY(QFile::link(work(QStringLiteral("нет.tlv")),
                        work(QStringLiteral("Оценки/Сидоров Петя 20.06.2024 (2).tlv"))));
    QCOMPARE(reassessmentFileName(source, QStringLiteral("Сидоров"), QStringLiteral("Петя"), Today),
             work(QStringLiteral("Оценки/Сидоров Петя 20.06.2024 (3).tlv")));
    // A name that cleans to nothing, and one with characters no file name takes.
    QCOMPARE(QFileInfo(reassessmentFileName(source, QString(), QStringLiteral("  "), Today)).fileName(),
             QStringLiteral("Оценка 20.06.2024.tlv"));
    // Both the slash and the question mark turn into underscores. A slash left in place would make
    // the surname a folder, and fileName() would then return only the part after it.
    QCOMPARE(QFileInfo(reassessmentFileName(source, QStringLiteral("Сидоров/Петров"), QStringLiteral("Петя?"),
                                            Today))
                 .fileName(),
             QStringLiteral("Сидоров_Петров Петя_ 20.06.2024.tlv"));
}

// The rows cover the Russian number forms: 1 and 21 take the singular, 3 the form for few, 5 and
// 11 the form for many. 11 ends in 1 but does not follow 21, so looking at the last digit alone
// would fail here.
void TestReassessment::reportSentence_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("sentence");
    // With nothing carried there is no sentence at all, even though a date is given.
    QTest::newRow("none") << 0 << Earlier << QString();
    QTest::newRow("one")
        << 1 << Earlier
        << "1 оценка навыка перенесена из оценки от 05.03.2022 и при этой оценке не проверена.";
    QTest::newRow("twenty-one") << 21 << Earlier
                                << "21 оценка навыка перенесена из оценки от 05.03.2022 и при этой оценке не "
                                   "проверена.";
    QTest::newRow("three")
        << 3 << Earlier
        << "3 оценки навыков перенесены из оценки от 05.03.2022 и при этой оценке не проверены.";
    QTest::newRow("eleven") << 11 << Earlier
                            << "11 оценок навыков перенесены из оценки от 05.03.2022 и при этой оценке не "
                               "проверены.";
    // A null date drops the date from the sentence and leaves the wording about an earlier
    // assessment.
    QTest::newRow("no date")
        << 5 << QDate() << "5 оценок навыков перенесены из прежней оценки и при этой оценке не проверены.";
}

void TestReassessment::reportSentence()
{
    QFETCH(int, count);
    QFETCH(QDate, from);
    QTEST(carriedRatingsNote(count, from), "sentence");
}

void TestReassessment::reportDocumentSaysWhileMarksRemain()
{
    const QString source = revisionOneFile(QStringLiteral("a.tlv"));
    const QString target = work(QStringLiteral("b.tlv"));
    const ReassessmentResult made = createReassessment(
        data(QStringLiteral("Talvenor.db")), data(QStringLiteral("Template.dat")), source, target, Today);
    // The file is read again and the report built anew at each call, so a page shows the marks as
    // they stand at that moment. simplified() turns line breaks into single spaces; without it a
    // sentence wrapped on the page would not be found.
    const auto firstPage = [&] {
        AssessmentRecord record =
            readAssessmentRecord(data(QStringLiteral("Talvenor.db")), target, QStringLiteral("dd.MM.yyyy"));
        addCarriedSummary(record);
        return poppler::text(reportDocumentPdf(record), 1, 1).simplified();
    };
    // The carried ratings are the file's ratings: the chart shows them, and page 1 says how many
    // were not checked.
    const int one = 1;
    QVERIFY2(firstPage().contains(carriedRatingsNote(made.carriedRatings, Earlier)), qPrintable(firstPage()));

    QVector<int> rows;
    for (const CarriedRatings::Mark& mark : carriedRatings(target))
        rows << mark.row;
    // Clears all rows but the first, which leaves one mark and so brings the singular sentence
    // onto the page.
    QCOMPARE(clearCarriedRatings(target, rows.mid(one)), made.carriedRatings - one);
    QVERIFY(firstPage().contains(carriedRatingsNote(one, Earlier)));
    QCOMPARE(clearCarriedRatings(target, rows.mid(0, one)), one);
    // This stem is common to the singular and plural sentences, so its absence rules out both.
    QVERIFY(!firstPage().contains(QStringLiteral("перенесен")));
}

void TestReassessment::historyFilesReadInOrderWithTheirFailures()
{
    // A child's files as the history reads them, on more than one thread: the records in the
    // order given, each unreadable file named once with its reason.
    QStringList files;
    QStringList expected;
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("%1.tlv").arg(i);
        // Files 2 and 5 are plain text and no database, with readable files before, between and
        // after them, so a failure must neither stop the reading nor shift the order. The records
        // left are 0, 1, 3, 4 and 6.
        if (i == 2 || i == 5) {
            QFile broken(work(name));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("не оценка");
            files << work(name);
            continue;
        }
        files << revisionOneFile(name);
        // The files are otherwise alike; the number put into the profile tells which file a record
        // came from.
        TestDb::exec(files.last(), QStringLiteral("UPDATE Profile SET AsName = ?"), {QString::number(i)});
        expected << QString::number(i);
    }
    QStringList failed;
    const QList<AssessmentRecord> records = readAssessmentRecords(
        data(QStringLiteral("Talvenor.db")), files, QStringLiteral("dd.MM.yyyy"),
        [&failed](const QString& file, const QString& reason) {
            // A failed check returns from the lambda alone, before the name is added, so the
            // comparison of the failed names then fails too. The list is appended to without a
            // lock, which requires the reader to report failures from one thread at a time.
            QVERIFY2(reason.contains(QDir::toNativeSeparators(file)), qPrintable(reason));
            failed << QFileInfo(file).fileName();
        });
    QStringList names;
    for (const AssessmentRecord& record : records)
        names << record.profile.childName;
    QCOMPARE(names, expected);
    QCOMPARE(failed, (QStringList{QStringLiteral("2.tlv"), QStringLiteral("5.tlv")}));
    // The record keeps the revision of the file it was read from, not that of the questionnaire in
    // Talvenor.db.
    QCOMPARE(records.first().revision, 1);
}

QTEST_MAIN(TestReassessment)
#include "tst_reassessment.moc"
