// The two stores: bound values, read limits, columns read by name, and the connection
// rules (the content database is only read, no file is ever created by connecting,
// a locked file waits a bounded time and then fails clearly).

#include "assessmentfilecheck.h"
#include "assessmentstore.h"
#include "contentstore.h"
#include "lockholder.h"
#include "storeerror.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <future>

namespace {

// Runs statements in one transaction on a file through a connection of its own; creates the
// file if needed.
void runSql(const QString& path, const QStringList& statements, const QList<QVariantList>& values = {})
{
    // Values are matched to statements by position, so BEGIN needs an empty list in front; without
    // it each statement would get the values of the one after it. COMMIT adds none, and callers
    // may leave values out altogether.
    TestDb::execAll(path,
                    QStringList{QStringLiteral("BEGIN")} + statements + QStringList{QStringLiteral("COMMIT")},
                    QList<QVariantList>{{}} + values);
}

// Tests insert by position, so the order of the columns matters. missingColumnIsAnError_data cuts
// columns out of this text by searching for ", name TEXT", so the spacing and the upper-case types
// matter as well.
const QString QuestionsTable = QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question "
                                              "TEXT, Next TEXT, NoJump TEXT, Previous TEXT)");
const QString SkillsTable = QStringLiteral(
    "CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, Skill INTEGER, Text TEXT)");

// A file that cannot be opened gives an empty array, so a missing file or a folder has equal
// hashes before and after. Tests where that can happen also check existence or the folder's
// entries. An empty file does have a hash, which differs from the empty array.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Hidden entries and folders are included, so a journal, a stray database or a newly made folder
// shows. Sorting by name lets two listings be compared directly.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Runs a store action and gives the message of the StoreError it raised, or a null
// string when it raised none.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreError& error) {
        // A null message is replaced, because a null string is what callers take for "no error".
        // Exceptions of other types are not caught here and fail the test that runs the action.
        return error.message().isNull() ? QStringLiteral("(empty message)") : error.message();
    }
    return {};
}

} // namespace

// Runs both stores and the file check against real SQLite files. The tests share one temporary
// folder and a counter for file names, so each works on a file of its own, and those that list a
// folder to see that nothing was created mostly make a separate one. Expected results are read
// back through TestDb or a file hash where the store's own reading could hide a mistake in its
// writing.
class TestStores : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with everything in it, so the single tests
    // need not clean up their files.
    QTemporaryDir m_dir;
    // Raised before each use and not reset between tests or data rows, so the names run f1, f2, f3
    // and no test meets the file of another.
    int m_fileCounter = 0;

    // Gives a name and creates nothing. The caller makes the file, through runSql or a copy.
    QString newPath(const QString& suffix = QStringLiteral(".db"))
    {
        return m_dir.filePath(QStringLiteral("f%1%2").arg(++m_fileCounter).arg(suffix));
    }
    // Gives a writable assessment file with the shipped schema and rows. QVERIFY cannot be used in
    // a function that returns a value, so a failed copy ends the whole run through qFatal.
    QString templateCopy()
    {
        const QString path = newPath(QStringLiteral(".tlv"));
        if (!QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path))
            qFatal("cannot copy Template.dat; build the talvenor_data target");
        return path;
    }

private slots:
    // Qt Test calls this before the other slots. If it fails they are skipped, so they can rely on
    // the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- bound values ----------------------------------------------------------

    void profileAndCommentTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("О'Брайен");
        QTest::newRow("double quotes") << QStringLiteral("\"Ёлочка\" и \"\"");
        // Pasted into a statement, this text would close the literal and drop the table. The count
        // of fields at the end of the test would show it.
        QTest::newRow("statement break") << QStringLiteral("x'); DROP TABLE Fields; --");
        // Marks that a statement takes for parameters, and the wildcards of LIKE. All must come
        // back as plain characters.
        QTest::newRow("placeholder marks") << QStringLiteral("? :name @p $1 %_");
        QTest::newRow("lines and tabs") << QStringLiteral("первая\r\nвторая\tтретья");
    }

    // Sends the same awkward text through the insert and update of a profile and through a field
    // comment, and reads each back. The tag "a" or "b" tells the inserted texts from the updated
    // ones, so an update without effect shows too.
    void profileAndCommentTextsRoundTrip()
    {
        QFETCH(QString, text);
        const QString path = templateCopy();
        AssessmentStore store;
        store.connect(path);

        // Each column gets its own variant, so a swap of two columns shows.
        auto profileOf = [&text](const QString& tag) {
            ProfileRow p;
            p.ResSurname = text + tag + QLatin1Char('1');
            p.ResName = text + tag + QLatin1Char('2');
            p.ResPatronymic = text + tag + QLatin1Char('3');
            p.Research = text + tag + QLatin1Char('4');
            p.AsSurname = text + tag + QLatin1Char('5');
            p.AsName = text + tag + QLatin1Char('6');
            p.AsBirthday = text + tag + QLatin1Char('7');
            return p;
        };
        // A failed QCOMPARE returns from this lambda and not from the test. The failure is still
        // recorded, but the statements after the call go on running.
        auto check = [&store](const ProfileRow& expected) {
            const std::optional<ProfileRow> read = store.readProfile();
            QVERIFY(read);
            QCOMPARE(read->ResSurname, expected.ResSurname);
            QCOMPARE(read->ResName, expected.ResName);
            QCOMPARE(read->ResPatronymic, expected.ResPatronymic);
            QCOMPARE(read->Research, expected.Research);
            QCOMPARE(read->AsSurname, expected.AsSurname);
            QCOMPARE(read->AsName, expected.AsName);
            QCOMPARE(read->AsBirthday, expected.AsBirthday);
        };

        // The template holds no profile, and that must read as an empty optional, not as a row of
        // empty texts. insertProfile is the way to the first row, updateProfile to the later ones.
        QVERIFY(!store.readProfile());
        store.insertProfile(profileOf(QStringLiteral("a")));
        check(profileOf(QStringLiteral("a")));
        QCOMPARE(store.updateProfile(profileOf(QStringLiteral("b"))), 1);
        check(profileOf(QStringLiteral("b")));
        // Still one row after an insert and an update: the update changed the row and did not add
        // a second.
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT count(*) FROM Profile")).toInt(), 1);

        store.setFieldComment(7, text);
        QCOMPARE(store.readFieldComment(7), text);
        // The neighbouring field stays empty, so the write was limited to FieldNum 7.
        QCOMPARE(store.readFieldComment(8), QString());
        // Read past the store, from the column itself. A text changed on writing and changed back
        // on reading would pass the check above but fail here.
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 7"))
                     .toString(),
                 text);
        // Nothing of the text ran as a statement.
        QCOMPARE(store.readFieldValues().size(), 80);
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT count(*) FROM Profile")).toInt(), 1);
    }

    void keysMatchExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");
        QTest::newRow("key with apostrophe") << QStringLiteral("7'a") << true;
        QTest::newRow("key with quotes and semicolon") << QStringLiteral("\"8\";b") << true;
        // If the key were pasted between quotes, the condition would be true for every row and the
        // question would seem to exist.
        QTest::newRow("always-true condition") << QStringLiteral("x' OR '1'='1") << false;
        QTest::newRow("trailing space") << QStringLiteral("7'a ") << false;
        // An upper-case A must not find "7'a", so the comparison may not ignore case.
        QTest::newRow("other case") << QStringLiteral("7'A") << false;
    }

    // A key is compared as the exact text it is, in both stores.
    void keysMatchExactly()
    {
        // The rows marked as existing are those whose key is in the list below. The key "1" is
        // asked for by no row and is there to be matched wrongly if a condition is too wide.
        QFETCH(QString, key);
        QFETCH(bool, exists);
        const QStringList keys = {QStringLiteral("1"), QStringLiteral("7'a"), QStringLiteral("\"8\";b")};

        const QString content = newPath();
        QStringList statements = {QuestionsTable, SkillsTable};
        // One empty list for each of the two CREATE statements. The loop then adds two statements
        // and two lists at a time, which keeps both lists in step.
        QList<QVariantList> values = {{}, {}};
        for (const QString& k : keys) {
            statements << QStringLiteral("INSERT INTO Questions VALUES (?, ?, '', 'C!', 'C!', 'A_')")
                       << QStringLiteral("INSERT INTO Skills VALUES (?, 3, 1, 2, ?)");
            values << QVariantList{k, QStringLiteral("statement of ") + k}
                   << QVariantList{k, QStringLiteral("skill of ") + k};
        }
        runSql(content, statements, values);

        ContentStore contentStore;
        contentStore.connect(content);
        const QuestionRow question = contentStore.questionByKey(key);
        QCOMPARE(question.found, exists);
        // The text carries the key, so finding some other row would not pass. For a missing key
        // the row comes back with an empty Statement.
        QCOMPARE(question.Statement, exists ? QStringLiteral("statement of ") + key : QString());
        const QVector<TMainDBSkills> skills = contentStore.skillsOfQuestion(key);
        // Each key has one skill, so a second one in the result would belong to another question.
        QCOMPARE(skills.size(), exists ? 1 : 0);
        if (exists)
            QCOMPARE(skills.first().Text, QStringLiteral("skill of ") + key);

        const QString assessment = newPath(QStringLiteral(".tlv"));
        statements = {QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)")};
        values = {{}};
        for (const QString& k : keys) {
            statements << QStringLiteral("INSERT INTO Yes VALUES (?, 0)");
            values << QVariantList{k};
        }
        runSql(assessment, statements, values);

        AssessmentStore store;
        store.connect(assessment);
        store.setYes(key);
        // The same 0 is read for a question without a row as for one not marked, so marking an
        // unknown key raises no error and leaves no trace.
        QCOMPARE(store.yesState(key), exists ? 1 : 0);
        // Counts marks over the whole table: a condition that is too wide would set all three
        // rows.
        QCOMPARE(
            TestDb::value(assessment, QStringLiteral("SELECT count(*) FROM Yes WHERE State = 1")).toInt(),
            exists ? 1 : 0);
    }

    // ---- reads -----------------------------------------------------------------

    void firstQuestionIsRowidOne()
    {
        // Rowid 2 is inserted first and has the smaller key '0', so neither the order of insertion
        // nor the order of keys leads to the right row.
        const QString path = newPath();
        runSql(path, {QuestionsTable,
                      QStringLiteral("INSERT INTO Questions (rowid, QUID, Statement, Question, Next, NoJump, "
                                     "Previous) VALUES (2, '0', 'second', 'q2', 'C!', 'C!', '1')"),
                      QStringLiteral("INSERT INTO Questions (rowid, QUID, Statement, Question, Next, NoJump, "
                                     "Previous) VALUES (1, '1', 'first', 'q1', '0', 'C!', 'A_')"),
                      SkillsTable});
        ContentStore store;
        store.connect(path);
        const QuestionRow row = store.firstQuestion();
        QVERIFY(row.found);
        QCOMPARE(row.QUID, QStringLiteral("1"));
        QCOMPARE(row.Statement, QStringLiteral("first"));
        QCOMPARE(row.Question, QStringLiteral("q1"));
        QCOMPARE(row.Next, QStringLiteral("0"));
        QCOMPARE(row.NoJump, QStringLiteral("C!"));
        QCOMPARE(row.Previous, QStringLiteral("A_"));

        // The columns must be empty too, so that a caller who overlooks found does not go on with
        // texts of the question read before.
        const QuestionRow missing = store.questionByKey(QStringLiteral("42"));
        QVERIFY(!missing.found);
        QVERIFY(missing.QUID.isEmpty() && missing.Statement.isEmpty() && missing.Next.isEmpty() &&
                missing.Previous.isEmpty());
    }

    // The rows are inserted as 30, 10, 20, 15, so the expected order cannot come from the
    // insertion. Rowid 15 belongs to another question and must be left out of the first read.
    void skillsComeWithTheirRowidsInRowidOrder()
    {
        const QString path = newPath();
        runSql(path, {QuestionsTable, SkillsTable,
                      QStringLiteral("INSERT INTO Questions (rowid, QUID) VALUES (1, 'Q')"),
                      QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text) VALUES "
                                     "(30, 'Q', 5, 2, 3, 'third'), (10, 'Q', 4, 1, 1, 'first'), "
                                     "(20, 'Q', 4, 7, 2, 'second'), (15, 'Q2', 4, 1, 1, 'other question')")});
        ContentStore store;
        store.connect(path);
        const QVector<TMainDBSkills> skills = store.skillsOfQuestion(QStringLiteral("Q"));
        QCOMPARE(skills.size(), 3);
        QCOMPARE(skills[0].RowID, 10);
        QCOMPARE(skills[0].Text, QStringLiteral("first"));
        QCOMPARE(skills[1].RowID, 20);
        QCOMPARE(skills[1].FieldNum, 4);
        QCOMPARE(skills[1].Level, 7);
        QCOMPARE(skills[1].Skill, 2);
        QCOMPARE(skills[1].QUID, QStringLiteral("Q"));
        QCOMPARE(skills[2].RowID, 30);
        QCOMPARE(skills[2].FieldNum, 5);

        // This read goes by field across all questions: rowid 15 of Q2 is now included, and rowid
        // 30, which has field 5, is not.
        QCOMPARE(store.skillRowIdsOfField(4), (QVector<int>{10, 15, 20}));
        QCOMPARE(store.skillRowIdsOfField(6), QVector<int>{});
    }

    // 49, 50 and 51 lie on both sides of the limit, where an error of one shows. 120 shows that
    // the rows past it are dropped and do not raise an error.
    void contentReadsStopAtFifty_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("49") << 49;
        QTest::newRow("50") << 50;
        QTest::newRow("51") << 51;
        QTest::newRow("120") << 120;
    }

    void contentReadsStopAtFifty()
    {
        QFETCH(int, rows);
        const QString path = newPath();
        // The questionnaire has its first question, as every questionnaire the program accepts.
        QStringList statements = {
            QuestionsTable, SkillsTable,
            QStringLiteral("INSERT INTO Questions VALUES ('Q', 'S', '', 'C!', 'C!', 'A_')")};
        QList<QVariantList> values = {{}, {}, {}};
        for (int i = 1; i <= rows; ++i) {
            statements << QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text) "
                                         "VALUES (?, 'Q', 9, 1, 1, ?)");
            // Rowids are twice the running number, so a count taken for a rowid shows: the
            // fiftieth row has rowid 100.
            values << QVariantList{i * 2, QStringLiteral("skill %1").arg(i)};
        }
        runSql(path, statements, values);

        ContentStore store;
        store.connect(path);
        const int expected = std::min(rows, 50);
        const QVector<TMainDBSkills> skills = store.skillsOfQuestion(QStringLiteral("Q"));
        QCOMPARE(skills.size(), expected);
        // Tells which rows are kept. With 120 rows the last one must have rowid 100, so the first
        // fifty are read and not the last fifty, which would end at 240.
        QCOMPARE(skills.last().RowID, expected * 2);
        const QVector<int> rowIds = store.skillRowIdsOfField(9);
        QCOMPARE(rowIds.size(), expected);
        QCOMPARE(rowIds.first(), 2);
        QCOMPARE(rowIds.last(), expected * 2);
    }

    void fieldValuesAreKeyedByFieldNum_data()
    {
        QTest::addColumn<QVector<int>>("order");
        QVector<int> inOrder;
        for (int field = 1; field <= 80; ++field)
            inOrder.append(field);
        QVector<int> reversed(inOrder.rbegin(), inOrder.rend());
        // Takes one field from each end in turn: 1, 80, 2, 79 and so on to 40, 41. No simple shift
        // or reversal puts this back in order.
        QVector<int> interleaved;
        for (int i = 0; i < 40; ++i)
            interleaved << inOrder[i] << inOrder[79 - i];
        QTest::newRow("in field order") << inOrder;
        QTest::newRow("reversed") << reversed;
        QTest::newRow("interleaved") << interleaved;
        // 84 rows, four of them of no known field. A read that stopped after eighty rows would get
        // as far as field 5 and lose fields 4 to 1.
        QTest::newRow("rows past field 80 first") << (QVector<int>{81, 200, 0, -1} + reversed);
    }

    // Whatever order the rows lie in, field f gets the value stored with FieldNum f, and
    // rows of no field 1 to 80 give none.
    void fieldValuesAreKeyedByFieldNum()
    {
        QFETCH(QVector<int>, order);
        const QString path = newPath(QStringLiteral(".tlv"));
        QStringList statements = {
            QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, FieldComment TEXT)")};
        QList<QVariantList> values = {{}};
        for (int field : order) {
            statements << QStringLiteral("INSERT INTO Fields VALUES (?, ?, '')");
            // Field 7 holds 1007, so each value names its field, and none can be mistaken for a
            // field number or for the -1 used below when a field is missing.
            values << QVariantList{field, 1000 + field};
        }
        runSql(path, statements, values);

        AssessmentStore store;
        store.connect(path);
        const QMap<int, int> stored = store.readFieldValues();
        // Exactly eighty entries: the rows for 81, 200, 0 and -1 are left out of the map, not just
        // ignored by the loop below.
        QCOMPARE(stored.size(), 80);
        for (int field = 1; field <= 80; ++field)
            QCOMPARE(stored.value(field, -1), 1000 + field);
    }

    // Runs the store's reads and writes on the shipped schema, where the tests above partly use
    // tables written by hand. A column renamed in the template would fail here.
    void templateServesEveryStatement()
    {
        const QString path = templateCopy();
        AssessmentStore store;
        store.connect(path);
        // The key and the rowid are taken from the file, so the test does not depend on particular
        // ones in the template. An empty table would give an empty text and 0, which the two
        // checks below refuse.
        const QString firstKey =
            TestDb::value(path, QStringLiteral("SELECT QUID FROM Yes LIMIT 1")).toString();
        const int firstSkill = TestDb::value(path, QStringLiteral("SELECT min(rowid) FROM User")).toInt();
        QVERIFY(!firstKey.isEmpty());
        QVERIFY(firstSkill > 0);

        QCOMPARE(store.yesState(firstKey), 0);
        store.setYes(firstKey);
        QCOMPARE(store.yesState(firstKey), 1);
        // A stored 0 is a rating of its own and comes back as an optional holding 0, unlike a
        // missing row, which gives an empty optional.
        QCOMPARE(store.readValue(firstSkill), std::optional<int>(0));
        store.setValue(firstSkill, 2);
        QCOMPARE(store.readValue(firstSkill), std::optional<int>(2));
        // 80 is the highest field number the store reads back, so this also tests the upper end of
        // that range.
        store.setFieldVal(80, 2);
        QCOMPARE(store.readFieldValues().value(80), 2);
        // Every statement took effect at once, seen from another connection.
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {firstSkill})
                     .toInt(),
                 2);
        QCOMPARE(
            TestDb::value(path, QStringLiteral("SELECT FieldVal FROM Fields WHERE FieldNum = 80")).toInt(),
            2);
    }

    // A lookup that finds nothing reads as empty text or 0.
    void lookupsWithoutRowsReadEmpty()
    {
        AssessmentStore store;
        store.connect(templateCopy());
        QCOMPARE(store.yesState(QStringLiteral("no such question")), 0);
        QCOMPARE(store.readFieldComment(81), QString());
        // A missing rating is an empty optional and not 0, because 0 is a value that a rating row
        // can really hold.
        QCOMPARE(store.readValue(999999), std::optional<int>());
        // Updates of missing rows change nothing and insert nothing.
        store.setValue(999999, 2);
        store.setFieldComment(81, QStringLiteral("x"));
        // An update that inserted the missing row would make this read give 2.
        QCOMPARE(store.readValue(999999), std::optional<int>());
        QCOMPARE(store.readFieldComment(81), QString());
    }

    // The profile save updates the row that was read, whatever its rowid, and a second save
    // after an insert updates the row inserted.
    void profileIsUpdatedInTheRowRead()
    {
        const QString path = templateCopy();
        // Rowid 7 lies away from 1, so an update tied to the first rowid would change nothing, and
        // the test would see it.
        runSql(path,
               {QStringLiteral("INSERT INTO Profile (rowid, ResSurname, ResName, ResPatronymic, Research, "
                               "AsSurname, AsName, AsBirthday) VALUES (7, 'a', 'b', 'c', '01.02.2024', 'd', "
                               "'e', '03.04.2019')")});
        AssessmentStore store;
        store.connect(path);
        // This read is needed, not just a check: it is where the store learns which row
        // updateProfile is to change.
        QVERIFY(store.readProfile());
        ProfileRow changed;
        changed.ResSurname = QStringLiteral("Петрова");
        QCOMPARE(store.updateProfile(changed), 1);
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT count(*) FROM Profile")).toInt(), 1);
        QCOMPARE(
            TestDb::value(path, QStringLiteral("SELECT ResSurname FROM Profile WHERE rowid = 7")).toString(),
            QStringLiteral("Петрова"));

        // A file without a profile: nothing to update until the row is inserted.
        const QString empty = templateCopy();
        // The store goes straight to the next file without being closed or made anew, as the last
        // part of the test relies on too.
        store.connect(empty);
        QVERIFY(!store.readProfile());
        QCOMPARE(store.updateProfile(changed), 0);
        // The insert must also remember its row, since no readProfile comes between it and the
        // update below that has to return 1.
        store.insertProfile(changed);
        changed.ResSurname = QStringLiteral("Сидорова");
        QCOMPARE(store.updateProfile(changed), 1);
        QCOMPARE(TestDb::value(empty, QStringLiteral("SELECT count(*) FROM Profile")).toInt(), 1);
        QCOMPARE(TestDb::value(empty, QStringLiteral("SELECT ResSurname FROM Profile")).toString(),
                 QStringLiteral("Сидорова"));

        // Connecting another file forgets the row of the last one.
        store.connect(path);
        // The file does hold a profile, but it has not been read since connecting, so nothing is
        // updated. Had the row inserted into the other file been remembered, its rowid could have
        // hit a foreign profile here.
        QCOMPARE(store.updateProfile(changed), 0);
        QCOMPARE(
            TestDb::value(path, QStringLiteral("SELECT ResSurname FROM Profile WHERE rowid = 7")).toString(),
            QStringLiteral("Петрова"));
    }

    void skillsWithoutRatingRow_data()
    {
        QTest::addColumn<QStringList>("statements");
        // Of the questionnaire's skills (-1: all of them), and of the skills 1, 2 and 123456.
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("missingOfThree");
        // The template has a row for each skill of the questionnaire. Of 1, 2 and 123456 just the
        // last has none, hence 1.
        QTest::newRow("template") << QStringList() << 0 << 1;
        QTest::newRow("User empty") << QStringList{QStringLiteral("DELETE FROM User")} << -1 << 3;
        // Rowids 5 and 9 both belong to skills, so 2 are missing. Skills 1 and 2 are untouched,
        // and 123456 is missing as before.
        QTest::newRow("two rows gone")
            << QStringList{QStringLiteral("DELETE FROM User WHERE rowid IN (5, 9)")} << 2 << 1;
        // Done in two steps, because adding 1 in place could meet a rowid still in use and break
        // its uniqueness. Afterwards rowid 1 is free, so skill 1 is missing; of the three, 1 and
        // 123456 are.
        QTest::newRow("rowids shifted by one")
            << QStringList{QStringLiteral("UPDATE User SET rowid = rowid + 1000000"),
                           QStringLiteral("UPDATE User SET rowid = rowid - 1000000 + 1")}
            << 1 << 2;
        // A rating row without a skill is not counted: the check goes from skills to rows and not
        // the other way.
        QTest::newRow("rows to spare")
            << QStringList{QStringLiteral("INSERT INTO User (rowid, Value) VALUES (99999, 0)")} << 0 << 1;
    }

    // Counted over every skill of the shipped questionnaire, also past the first rows a read keeps.
    void skillsWithoutRatingRow()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, missing);
        QFETCH(int, missingOfThree);
        const QString path = templateCopy();
        if (!statements.isEmpty())
            runSql(path, statements);
        ContentStore content;
        content.connect(QStringLiteral(TALVENOR_BIN_DIR "/Talvenor.db"));
        // This read has to be free of the limit that the other content reads keep, so its size is
        // compared with a count made past the store.
        const QVector<int> skills = content.allSkillRowIds();
        QCOMPARE(skills.size(), TestDb::value(QStringLiteral(TALVENOR_BIN_DIR "/Talvenor.db"),
                                              QStringLiteral("SELECT count(*) FROM Skills"))
                                    .toInt());
        // Keeps the test meaningful: with a questionnaire no longer than the limit, a count cut
        // off there would go unnoticed.
        QVERIFY(skills.size() > AssessmentStore::ReadLimit);

        AssessmentStore store;
        store.connect(path);
        // -1 in the table stands for all skills, so the row "User empty" need not know how many
        // the questionnaire has.
        QCOMPARE(store.skillsWithoutRatingRow(content), missing < 0 ? int(skills.size()) : missing);
        QCOMPARE(store.skillsWithoutRatingRow(QVector<int>{1, 2, 123456}), missingOfThree);

        // Without a questionnaire there are no skills to miss a row, so the answer is 0 and no
        // error is raised.
        ContentStore notConnected;
        QCOMPARE(store.skillsWithoutRatingRow(notConnected), 0);
    }

    // ---- a connection trusts nothing of the file -----------------------------------

    void connectionsDistrustTheSchema()
    {
        // With trusted_schema off, SQLite limits which functions and virtual tables the views and
        // triggers stored in a file may use. The setting belongs to a connection and not to the
        // file, so it is asked through each store's own connection.
        AssessmentStore store;
        store.connect(templateCopy());
        DbQuery query(store.connection());
        query.open(QStringLiteral("PRAGMA trusted_schema"), {});
        QCOMPARE(query.integer(0, QStringLiteral("trusted_schema")), 0);

        ContentStore content;
        content.connect(QStringLiteral(TALVENOR_BIN_DIR "/Talvenor.db"));
        DbQuery contentQuery(content.connection());
        contentQuery.open(QStringLiteral("PRAGMA trusted_schema"), {});
        QCOMPARE(contentQuery.integer(0, QStringLiteral("trusted_schema")), 0);
    }

    void runawayStatementIsStopped_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }

    // A statement that would run for hours ends with an error naming the file, the file is
    // unchanged, and the next statement on the same connection runs normally.
    void runawayStatementIsStopped()
    {
        QFETCH(bool, write);
        const QString path = templateCopy();
        // Taken before connecting, so a change made by connecting itself would show as well.
        const QByteArray before = fileHash(path);
        AssessmentStore store;
        store.connect(path);
        // The recursion has no end condition, so each row yields another. max(x) has to see all of
        // them before it can give a result, so the statement does not finish by itself.
        const QString endless =
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
        // Runs on the store's own connection, because the limit under test is one that connecting
        // sets up there. A fresh connection would run on without end.
        DbQuery query(store.connection());
        const QString message = errorOf([&] {
            if (write)
                query.execute(
                    endless + QStringLiteral("UPDATE Fields SET FieldComment = (SELECT max(x) FROM c)"), {});
            else
                query.open(endless + QStringLiteral("SELECT max(x) AS m FROM c"), {});
        });
        QVERIFY2(message.contains(QStringLiteral("остановлена")) &&
                     message.contains(QDir::toNativeSeparators(path)),
                 qPrintable(message));
        // The stopped UPDATE must leave no half-written page behind; equal hashes show that the
        // file is the same to the byte.
        QCOMPARE(fileHash(path), before);
        // The limit has to start afresh for each statement. If the time or steps used up by the
        // stopped one still counted, this short write would be stopped too.
        QCOMPARE(errorOf([&] { store.setFieldComment(1, QStringLiteral("дальше")); }), QString());
        QCOMPARE(store.readFieldComment(1), QStringLiteral("дальше"));
    }

    // ---- columns read by name ----------------------------------------------------

    void missingColumnIsAnError_data()
    {
        QTest::addColumn<QStringList>("schema");
        // Chooses the read to run: 0 for firstQuestion, 1 for skillsOfQuestion.
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("column");

        // Cuts a column out of a CREATE statement. Each column has one of the two types, so one
        // replacement finds it and the other changes nothing. The table comes by value because
        // replace alters it. The first column has no comma before it and cannot be cut out this
        // way.
        auto without = [](QString table, const QString& column) {
            return table.replace(QStringLiteral(", ") + column + QStringLiteral(" TEXT"), QString())
                .replace(QStringLiteral(", ") + column + QStringLiteral(" INTEGER"), QString());
        };
        QTest::newRow("question without Previous")
            << QStringList{without(QuestionsTable, QStringLiteral("Previous")), SkillsTable} << 0
            << QStringLiteral("Previous");
        QTest::newRow("question without Statement")
            << QStringList{without(QuestionsTable, QStringLiteral("Statement")), SkillsTable} << 0
            << QStringLiteral("Statement");
        QTest::newRow("skill without Level")
            << QStringList{QuestionsTable, without(SkillsTable, QStringLiteral("Level"))} << 1
            << QStringLiteral("Level");
        QTest::newRow("skill without Text")
            << QStringList{QuestionsTable, without(SkillsTable, QStringLiteral("Text"))} << 1
            << QStringLiteral("Text");
    }

    // Even with no rows to read, a column the table lacks is reported by its name.
    void missingColumnIsAnError()
    {
        QFETCH(QStringList, schema);
        QFETCH(int, read);
        QFETCH(QString, column);
        const QString path = newPath();
        // One row each, so that there is something to read.
        runSql(path, schema + QStringList{QStringLiteral("INSERT INTO Questions (QUID) VALUES ('1')"),
                                          QStringLiteral("INSERT INTO Skills (QUID) VALUES ('Q')")});
        // Connecting and reading both run inside errorOf, so the test accepts the error from
        // either, as long as it names the column.
        ContentStore store;
        const QString message = errorOf([&] {
            store.connect(path);
            if (read == 0)
                store.firstQuestion();
            else
                store.skillsOfQuestion(QStringLiteral("Q"));
        });
        QVERIFY2(message.contains(column), qPrintable(message));
    }

    // Each table keeps a column with a similar name: Status, Val, Comment. None of these contains
    // the name looked for, so a message that merely quoted them would not pass.
    void missingAssessmentColumnIsAnError_data()
    {
        QTest::addColumn<QString>("schema");
        // Chooses the read: 0 for yesState, 1 for readValue, any other number for
        // readFieldComment.
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("column");
        QTest::newRow("Yes without State")
            << QStringLiteral("CREATE TABLE Yes (QUID TEXT, Status INTEGER)") << 0 << QStringLiteral("State");
        QTest::newRow("User without Value")
            << QStringLiteral("CREATE TABLE User (Val INTEGER)") << 1 << QStringLiteral("Value");
        QTest::newRow("Fields without FieldComment")
            << QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, Comment TEXT)") << 2
            << QStringLiteral("FieldComment");
    }

    void missingAssessmentColumnIsAnError()
    {
        QFETCH(QString, schema);
        QFETCH(int, read);
        QFETCH(QString, column);
        const QString path = newPath(QStringLiteral(".tlv"));
        // User gets a row with rowid 1, which readValue(1) then asks for. Yes and Fields stay
        // empty, so their missing columns must be reported without any row; "SELECT 1" just fills
        // the second place in the list.
        runSql(path, {schema, schema.startsWith(QStringLiteral("CREATE TABLE User"))
                                  ? QStringLiteral("INSERT INTO User (rowid) VALUES (1)")
                                  : QStringLiteral("SELECT 1")});
        AssessmentStore store;
        // Outside errorOf, so connecting must succeed with such a table. The missing column is
        // reported by the statement that needs it.
        store.connect(path);
        const QString message = errorOf([&] {
            if (read == 0)
                store.yesState(QStringLiteral("1"));
            else if (read == 1)
                store.readValue(1);
            else
                store.readFieldComment(1);
        });
        QVERIFY2(message.contains(column), qPrintable(message));
    }

    // ---- connecting --------------------------------------------------------------

    void contentDatabaseIsOnlyRead()
    {
        const QString path = newPath();
        runSql(path, {QuestionsTable, SkillsTable,
                      QStringLiteral("INSERT INTO Questions VALUES ('1', 's', 'q', 'C!', 'C!', 'A_')")});
        const QByteArray before = fileHash(path);
        // The folder is shared, so it also holds files of earlier tests. The two listings are
        // compared with each other and not with a fixed list.
        const QStringList filesBefore = entries(m_dir.path());
        {
            // The block ends the connection before the file and the folder are compared, so that a
            // change made on closing is seen as well.
            ContentStore store;
            store.connect(path);
            QVERIFY(store.firstQuestion().found);
            const QString message = errorOf([&] {
                // ContentStore is gone round here: the write is sent over its connection directly,
                // so the refusal must come from the way the connection was opened.
                DbQuery(store.connection())
                    .execute(QStringLiteral("UPDATE Questions SET Statement = ?"),
                             {QStringLiteral("changed")});
            });
            QVERIFY2(!message.isEmpty(), "a write through the content connection went through");
        }
        QCOMPARE(fileHash(path), before);
        QCOMPARE(entries(m_dir.path()), filesBefore);
    }

    // In a missing folder the file cannot be created anyway, and the row shows that the folder is
    // not made either. In an existing folder SQLite's default way of opening would create an empty
    // database.
    void missingFileIsNeverCreated_data()
    {
        QTest::addColumn<bool>("content");
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("content, existing folder") << true << QStringLiteral("Talvenor.db");
        QTest::newRow("content, missing folder") << true << QStringLiteral("gone/Talvenor.db");
        QTest::newRow("assessment, existing folder") << false << QStringLiteral("child.tlv");
        QTest::newRow("assessment, missing folder") << false << QStringLiteral("gone/child.tlv");
        QTest::newRow("assessment, Cyrillic name") << false << QStringLiteral("Иванов Пётр.tlv");
    }

    void missingFileIsNeverCreated()
    {
        QFETCH(bool, content);
        QFETCH(QString, relativePath);
        // A folder of its own, so that the last check can ask for a completely empty listing.
        QTemporaryDir dir;
        const QString path = dir.filePath(relativePath);
        QString message;
        if (content) {
            ContentStore store;
            message = errorOf([&] {
                // The test leaves open which of the two calls raises the error. What counts is
                // that it is raised, names the file, and leaves the store unconnected.
                store.connect(path);
                store.firstQuestion();
            });
            QVERIFY(!store.isConnected());
        } else {
            AssessmentStore store;
            message = errorOf([&] {
                store.connect(path);
                store.yesState(QStringLiteral("1"));
            });
            QVERIFY(!store.isConnected());
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY(!QFile::exists(path));
        // Catches what the check of the path alone would miss: the folder "gone", a journal, or a
        // file under a wrongly spelled name.
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void emptyAssessmentPathConnectsNothing()
    {
        AssessmentStore store;
        // Before any file: nothing to read from, and no in-memory stand-in either.
        QVERIFY(!errorOf([&] { store.yesState(QStringLiteral("1")); }).isEmpty());

        const QString message = errorOf([&] { store.connect(QString()); });
        // "не открыт" is Russian for "not open": the message must say that no file is open, since
        // there is no path it could name.
        QVERIFY2(message.contains(QStringLiteral("не открыт")), qPrintable(message));
        QVERIFY(!store.isConnected());

        // An empty path after a file also leaves nothing connected.
        store.connect(templateCopy());
        QVERIFY(store.isConnected());
        QVERIFY(!errorOf([&] { store.connect(QString()); }).isEmpty());
        QVERIFY(!store.isConnected());
        // Writes fail as reads do. The template connected before must not be reached through a
        // connection left over.
        QVERIFY(!errorOf([&] { store.setYes(QStringLiteral("1")); }).isEmpty());
    }

    // SQLite takes a file of no bytes for a valid empty database, so opening that one can succeed;
    // the error then has to come from the missing tables. The text file is long enough to hold a
    // full database header, but a wrong one.
    void unreadableContentFileIsAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::newRow("not a database")
            << QByteArray("this is not a database, just text\n").repeated(200) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("a folder") << QByteArray() << true;
    }

    // The error names the file, and the file is left as it was.
    void unreadableContentFileIsAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvenor.db"));
        if (folder) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Talvenor.db")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // A folder cannot be read, so for that row both hashes are empty and equal. There the
        // listing at the end is what shows that nothing was added.
        const QByteArray before = fileHash(path);
        ContentStore store;
        const QString message = errorOf([&] {
            store.connect(path);
            store.firstQuestion();
        });
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(fileHash(path), before);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Talvenor.db")});
    }

    // ---- a file locked by another program -----------------------------------------

    void lockedFileFailsAfterBoundedWait_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }

    void lockedFileFailsAfterBoundedWait()
    {
        QFETCH(bool, write);
        const QString path = templateCopy();
        // The lock is taken before the store connects, and connect stands outside errorOf below.
        // So connecting to a locked file must succeed, and the statement is what fails.
        LockHolder lock(path);
        QVERIFY(lock.held());

        AssessmentStore store;
        // Set before connecting, so that it is in force from the first statement on. 200 ms keeps
        // the test short; the length of the wait is not measured.
        store.setBusyTimeoutMs(200);
        store.connect(path);
        const QString message = errorOf([&] {
            if (write)
                store.setFieldComment(1, QStringLiteral("x"));
            else
                store.readFieldComment(1);
        });
        QVERIFY2(!message.isEmpty(), "the statement went through a lock");
        // Said in words the user understands, naming the file.
        QVERIFY2(message.contains(QStringLiteral("занят")), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    }

    // The wait is real: a lock released while a statement waits lets it through.
    void lockReleasedDuringWaitLetsStatementThrough()
    {
        const QString path = templateCopy();
        // Tells the main thread that the lock is held. Without it the store could write before the
        // other thread got that far, and the test would pass without any waiting.
        std::promise<void> locked;
        std::future<void> lockTaken = locked.get_future();
        // The promise is captured by reference, so it has to outlive the thread; the wait()
        // further down sees to that. The path is copied.
        QThread* holder = QThread::create([path, &locked] {
            const QString name = QStringLiteral("holder");
            {
                // A QSqlDatabase may be used only in the thread that created it, so the connection
                // is opened, closed and removed inside this one.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                db.open();
                QSqlQuery query(db);
                query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
                locked.set_value();
                // Holds the lock while the store tries to write. The store's standard busy
                // timeout, not shortened in this test, has to be longer than this.
                QThread::msleep(300);
                query.exec(QStringLiteral("COMMIT"));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        holder->start();
        lockTaken.wait();

        AssessmentStore store;
        store.connect(path);
        QCOMPARE(errorOf([&] { store.setFieldComment(2, QStringLiteral("после ожидания")); }), QString());
        // The thread must have ended before it is deleted, as Qt does not allow destroying a
        // running QThread.
        holder->wait();
        delete holder;
        QCOMPARE(store.readFieldComment(2), QStringLiteral("после ожидания"));
    }

    // ---- the check of a file before it is opened -------------------------------------

    void problemWithNamesTheFault_data()
    {
        // An empty expected text means that the check must find no fault. Otherwise it is a word
        // the message has to contain: the table, the column or the value at fault.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expected");
        QTest::newRow("template copy") << QStringList() << QString();
        QTest::newRow("no Fields table")
            << QStringList{QStringLiteral("DROP TABLE Fields")} << QStringLiteral("Fields");
        QTest::newRow("User without Value") << QStringList{QStringLiteral("DROP TABLE User"),
                                                           QStringLiteral("CREATE TABLE User (Val INTEGER)")}
                                            << QStringLiteral("Value");
        // The word, Russian for "yesterday", stands where the readable row below has 03.04.2020.
        // The two rows differ in nothing else, so the date alone decides.
        QTest::newRow("unreadable date")
            << QStringList{QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', 'вчера', 'd', 'e', "
                                          "'01.02.2015')")}
            << QStringLiteral("вчера");
        QTest::newRow("readable profile")
            << QStringList{QStringLiteral(
                   "INSERT INTO Profile VALUES ('a', 'b', 'c', '03.04.2020', 'd', 'e', "
                   "'01.02.2015')")}
            << QString();
    }

    void problemWithNamesTheFault()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, expected);
        const QString path = templateCopy();
        if (!statements.isEmpty())
            runSql(path, statements);
        const QByteArray before = fileHash(path);
        // The date format is passed in, so the outcome does not depend on the settings of the
        // machine that runs the test. run() does the work and has to come before problem().
        AssessmentFileCheck check(path, QStringLiteral("dd.MM.yyyy"));
        check.run();
        const QString problem = check.problem();
        // A good file must give exactly no text. Testing with contains would not do, because every
        // string contains the empty one.
        if (expected.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(expected), qPrintable(problem));
        // A check reads and leaves no mark, also on a file it finds fault with.
        QCOMPARE(fileHash(path), before);
    }

    void problemWithNeverCreatesOrChangesAFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("plain text, no tables\n").repeated(100) << true;
        QTest::newRow("empty file") << QByteArray() << true;
    }

    void problemWithNeverCreatesOrChangesAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("child.tlv"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // For the missing file this is the empty array, and it is again at the end if no file was
        // made. A created file, even one of no bytes, would have a hash.
        const QByteArray before = fileHash(path);
        AssessmentFileCheck check(path, QStringLiteral("dd.MM.yyyy"));
        check.run();
        const QString problem = check.problem();
        // All three cases must be reported as problems that name the file, the empty one included,
        // although SQLite would open it without complaint.
        QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
        QCOMPARE(QFile::exists(path), exists);
        QCOMPARE(fileHash(path), before);
        // Also rules out journals and other files beside the checked one.
        QCOMPARE(entries(dir.path()), exists ? QStringList{QStringLiteral("child.tlv")} : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
