// A broken questionnaire database beside the program: missing, not a database, of another
// shape, with links that lead nowhere or round in a circle, with values no questionnaire
// should hold. The program shows a clear Russian error box where it cannot go on, never
// crashes, and no loop of it follows the links far enough to be trapped by a cycle.
#include "appfixture.h"
#include "badassessmentfiles.h"
#include "session.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include <climits>
#include <functional>

namespace {

// Refused: the questionnaire is checked at start and refused with the reason, and no
// assessment file is made or opened for it.
enum class Outcome { Works, Errors, Refused };

// One way to break the questionnaire together with what the program must then do. apply runs in
// the test, on the fixture's own copy, not while the rows are being listed.
struct ContentDamage
{
    Outcome outcome;
    std::function<void(const QString& path)> apply;
};

// A failed QVERIFY or QCOMPARE leaves only this helper, not the test that called it, so the test
// asks currentTestFailed() after applying the damage.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The lambda holds the statements by value because it runs after the data function, and all its
// locals, are gone.
ContentDamage bySql(Outcome outcome, const QStringList& statements)
{
    return {outcome, [statements](const QString& path) { TestDb::execAll(path, statements); }};
}

// The same statements on the template beside the questionnaire, so that both stay a pair.
ContentDamage withTemplate(Outcome outcome, const QStringList& content, const QStringList& templateRows)
{
    // The template is found through the questionnaire's folder, so one path is enough for both
    // files. An empty content list leaves the questionnaire as it was and damages only the
    // template.
    return {outcome, [content, templateRows](const QString& path) {
                TestDb::execAll(path, content);
                TestDb::execAll(QFileInfo(path).dir().filePath(QStringLiteral("Template.dat")), templateRows);
            }};
}

// The shipped questionnaire starts 1а -> 1б -> 1в -> 2а ...; question 1а lists skills of field 1.
const QString First = QStringLiteral("1а");

} // namespace

// Needed for addColumn and QFETCH, which carry the struct inside a QVariant.
Q_DECLARE_METATYPE(ContentDamage)

class TestBadContent : public QObject
{
    Q_OBJECT

private slots:
    void brokenQuestionnaire_data();
    void brokenQuestionnaire();
    void cycleOfLinksIsWalkedOneStepPerMove_data();
    void cycleOfLinksIsWalkedOneStepPerMove();
};

// Each row pairs a damage with its outcome: Errors when the file cannot be read as a
// questionnaire, Refused when it can be read but its content breaks a rule, Works when a session
// must get through without an error box or a warning.
void TestBadContent::brokenQuestionnaire_data()
{
    QTest::addColumn<ContentDamage>("damage");
    // 20 characters repeated 52429 times make 1048580, just over 2^20. In UTF-8 the Cyrillic
    // letters take two bytes, so the text stored is nearly twice as long.
    const QString longText = QStringLiteral("очень длинный текст ").repeated(52429);

    QTest::newRow("missing") << ContentDamage{Outcome::Errors,
                                              [](const QString& path) { QFile::remove(path); }};
    // An existing file of zero bytes differs from a missing one: SQLite opens it as a database
    // without tables.
    QTest::newRow("empty file") << ContentDamage{Outcome::Errors,
                                                 [](const QString& path) { writeBytes(path, {}); }};
    QTest::newRow("random bytes") << ContentDamage{Outcome::Errors, [](const QString& path) {
                                                       QByteArray noise(40000, '\0');
                                                       // A fixed formula instead of a random source, so
                                                       // that a failure repeats: byte 0 is 13, byte 1 is
                                                       // 7932 % 251 = 151. The values run from 0 to 250,
                                                       // and the file has no SQLite header.
                                                       for (int i = 0; i < noise.size(); ++i)
                                                           noise[i] = char((i * 7919 + 13) % 251);
                                                       writeBytes(path, noise);
                                                   }};
    QTest::newRow("truncated") << ContentDamage{Outcome::Errors, [](const QString& path) {
                                                    QFile file(path);
                                                    // The first third stays, so the header still looks
                                                    // like a database while the later pages are gone.
                                                    QVERIFY(file.resize(file.size() / 3));
                                                }};
    QTest::newRow("no table Skills") << bySql(Outcome::Errors, {QStringLiteral("DROP TABLE Skills")});
    QTest::newRow("no column Next") << bySql(Outcome::Errors,
                                             {QStringLiteral("ALTER TABLE Questions DROP COLUMN Next")});
    QTest::newRow("column FieldNum renamed")
        << bySql(Outcome::Errors, {QStringLiteral("ALTER TABLE Skills RENAME COLUMN FieldNum TO Field")});
    QTest::newRow("next link leads nowhere") << bySql(
        Outcome::Works, {QStringLiteral("UPDATE Questions SET Next = 'нет такого' WHERE rowid = 1")});
    QTest::newRow("every link leads nowhere") << bySql(
        Outcome::Works, {QStringLiteral("UPDATE Questions SET Next = 'x', NoJump = 'y', Previous = 'z'")});
    QTest::newRow("links NULL") << bySql(Outcome::Works,
                                         {QStringLiteral("UPDATE Questions SET Next = NULL, NoJump = NULL, "
                                                         "Previous = NULL")});
    QTest::newRow("no question with rowid 1")
        << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM Questions WHERE rowid = 1")});
    QTest::newRow("no questions") << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM Questions")});
    QTest::newRow("no skills") << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM Skills")});
    // Only the forward links of row 3 are turned back to the first question, so going on from
    // there repeats the same questions without end.
    QTest::newRow("cycle of next links") << bySql(
        Outcome::Works, {QStringLiteral("UPDATE Questions SET Next = '1а', NoJump = '1а' WHERE rowid = 3")});
    QTest::newRow("every link to itself") << bySql(
        Outcome::Works, {QStringLiteral("UPDATE Questions SET Next = QUID, NoJump = QUID, Previous = QUID")});
    // Every question stands twice, the copies under new rowids, so a lookup by QUID finds two
    // rows.
    QTest::newRow("duplicate keys") << bySql(
        Outcome::Works, {QStringLiteral("INSERT INTO Questions SELECT * FROM Questions")});
    // Values just outside both ends and far from them: row 4 gets 0, row 1 gets 81, row 2 gets -7
    // and row 3 gets INT_MAX, which would overflow if anything were added to it.
    QTest::newRow("field numbers outside 1..80") << bySql(
        Outcome::Refused, {QStringLiteral("UPDATE Skills SET FieldNum = CASE rowid % 4 WHEN 0 THEN 0 "
                                          "WHEN 1 THEN 81 WHEN 2 THEN -7 ELSE %1 END")
                               .arg(INT_MAX)});
    QTest::newRow("field numbers NULL")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET FieldNum = NULL")});
    // SQLite keeps text it cannot turn into a number even in an integer column, so such a value
    // can really stand there.
    QTest::newRow("field numbers as text")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET FieldNum = 'первое'")});
    // Row 3 gets 0, row 1 gets 10 and row 2 gets INT_MIN: one past each end, and the lowest int.
    QTest::newRow("categories outside 1..9")
        << bySql(Outcome::Refused,
                 {QStringLiteral("UPDATE Skills SET Skill = CASE rowid % 3 WHEN 0 THEN 0 WHEN 1 THEN 10 "
                                 "ELSE %1 END")
                      .arg(INT_MIN)});
    // The number added is 2^40, which leaves the low 32 bits alone: row 5 becomes 1099511627781,
    // and cut to 32 bits it would be 5 again. A read that narrows the rowid would therefore look
    // right.
    QTest::newRow("skill rowids beyond 32 bits")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET rowid = rowid + 1099511627776")});
    // The added rows keep to the rules the refused cases break: a skill at rowid 7 gives row
    // 100007 with field 3, category 8 and key x7. The template gets rating rows in the same range,
    // since a skill without one is refused.
    QTest::newRow("60 skills on question 1") << withTemplate(
        Outcome::Works,
        {QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text, Key) "
                        "SELECT 100000 + rowid, '1а', 1 + rowid % 5, 1, 1 + rowid % 9, Text, 'x' || rowid "
                        "FROM Skills LIMIT 60")},
        {QStringLiteral("INSERT INTO User (rowid, Value) SELECT 100000 + rowid, 0 FROM User LIMIT 60")});

    // Changed since it was shipped: read by rowid, it would put ratings on the wrong skills.
    QTest::newRow("Skills a view") << bySql(
        Outcome::Refused, {QStringLiteral("ALTER TABLE Skills RENAME TO SkillRows"),
                           QStringLiteral("CREATE VIEW Skills AS SELECT rowid AS rowid, * FROM SkillRows")});
    QTest::newRow("Questions a view")
        << bySql(Outcome::Refused, {QStringLiteral("ALTER TABLE Questions RENAME TO QuestionRows"),
                                    QStringLiteral("CREATE VIEW Questions AS SELECT * FROM QuestionRows")});
    QTest::newRow("a trigger") << bySql(
        Outcome::Refused, {QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON Skills BEGIN SELECT 1; END")});
    // A WITHOUT ROWID table has no rowid to select by; the old numbers survive only in the column
    // Id.
    QTest::newRow("Skills WITHOUT ROWID") << bySql(
        Outcome::Refused,
        {QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, QUID, FieldNum, Level, Skill, Text) "
                        "WITHOUT ROWID"),
         QStringLiteral("INSERT INTO T SELECT rowid, QUID, FieldNum, Level, Skill, Text FROM Skills"),
         QStringLiteral("DROP TABLE Skills"), QStringLiteral("ALTER TABLE T RENAME TO Skills")});
    // After the shift the numbers have no gap, yet row 6 is now row 5, so a rating stored for row
    // 5 would belong to another skill.
    QTest::newRow("one skill deleted, the rows after it shifted")
        << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM Skills WHERE rowid = 5"),
                                    QStringLiteral("UPDATE Skills SET rowid = rowid - 1 WHERE rowid > 5")});
    QTest::newRow("skills past 250 deleted")
        << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM Skills WHERE rowid > 250")});
    QTest::newRow("two skills moved to field 99")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET FieldNum = 99 WHERE rowid IN (1, 2)")});
    // No rowid is given, so SQLite takes the largest one plus 1, a number the template's User
    // table does not reach.
    QTest::newRow("a skill the template has no rating row for")
        << bySql(Outcome::Refused, {QStringLiteral("INSERT INTO Skills (QUID, FieldNum, Level, Skill, Text) "
                                                   "VALUES ('1а', 1, 1, 1, 'новый')")});
    QTest::newRow("a skill without its key")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET Key = '' WHERE rowid = 3")});
    // Keys have to be unique because they tie a skill to its rows in earlier revisions; with one
    // key on two skills a rating could go to either.
    QTest::newRow("one key on two skills")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE Skills SET Key = (SELECT Key FROM Skills WHERE "
                                                   "rowid = 1) WHERE rowid = 2")});
    QTest::newRow("revision number removed")
        << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM QuestionnaireRevision")});
    // Takes a row out of the middle, so the numbers of revision 1 have a gap at 7.
    QTest::newRow("an earlier revision's row lost") << bySql(
        Outcome::Refused, {QStringLiteral("DELETE FROM RevisionSkills WHERE Revision = 1 AND Row = 7")});
    QTest::newRow("an earlier revision's key doubled")
        << bySql(Outcome::Refused, {QStringLiteral("UPDATE RevisionSkills SET Key = (SELECT Key FROM "
                                                   "RevisionSkills WHERE Revision = 1 AND Row = 1) WHERE "
                                                   "Revision = 1 AND Row = 2")});
    QTest::newRow("an earlier revision removed")
        << bySql(Outcome::Refused, {QStringLiteral("DELETE FROM RevisionSkills WHERE Revision = 2")});
    // Rows of an earlier revision are held to the rules of today's skills: each would otherwise
    // drop or move its rating in reports, exports and updates without a word.
    QTest::newRow("an earlier revision's row number fractional")
        << bySql(Outcome::Refused,
                 {QStringLiteral("UPDATE RevisionSkills SET Row = 7.5 WHERE Revision = 1 AND Row = 7")});
    QTest::newRow("an earlier revision's row in field 99")
        << bySql(Outcome::Refused,
                 {QStringLiteral("UPDATE RevisionSkills SET FieldNum = 99 WHERE Revision = 1 AND Row = 3")});
    QTest::newRow("an earlier revision's row without a field") << bySql(
        Outcome::Refused,
        {QStringLiteral("UPDATE RevisionSkills SET FieldNum = NULL WHERE Revision = 2 AND Row = 5")});
    QTest::newRow("an earlier revision's row without a category")
        << bySql(Outcome::Refused,
                 {QStringLiteral("UPDATE RevisionSkills SET Skill = NULL WHERE Revision = 1 AND Row = 10")});
    // Here the highest number goes, so the rows left run from 1 to 281 without a gap, unlike the
    // loss of row 7 above.
    QTest::newRow("revision 1 with 281 rows") << bySql(
        Outcome::Refused, {QStringLiteral("DELETE FROM RevisionSkills WHERE Revision = 1 AND Row = 282")});
    // The recursion adds rows 290 to 300000, 299711 of them, with distinct keys z290, z291 and so
    // on, so that the sheer number of rows is what stands out.
    QTest::newRow("revision 2 with 300000 rows") << bySql(
        Outcome::Refused,
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 290 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                        "INSERT INTO RevisionSkills (Revision, Row, Key, QUID, FieldNum, Skill, Text) "
                        "SELECT 2, i, 'z' || i, '1а', 1, 1, 'лишний' FROM n")});
    // Files made from it would open read-only at once, or be read through the wrong map.
    QTest::newRow("template stamped with another revision")
        << withTemplate(Outcome::Refused, {}, {QStringLiteral("PRAGMA user_version = 2")});
    QTest::newRow("template without a stamp")
        << withTemplate(Outcome::Refused, {}, {QStringLiteral("PRAGMA application_id = 0")});
    // The text has no apostrophe, so it can be put between the quotes of the statement as it is.
    QTest::newRow("skill text of a megabyte") << bySql(
        Outcome::Works, {QStringLiteral("UPDATE Skills SET Text = '%1' WHERE rowid = 1").arg(longText)});
    // One arg() call fills both places of %1, so Statement and Question each get the whole text.
    QTest::newRow("statement and question of a megabyte")
        << bySql(Outcome::Works, {QStringLiteral("UPDATE Questions SET Statement = '%1', Question = '%1' "
                                                 "WHERE rowid = 1")
                                      .arg(longText)});
}

// A whole session with the questionnaire broken: start, create a file, answer, rate, move
// far along every link, make the report, close.
void TestBadContent::brokenQuestionnaire()
{
    QFETCH(ContentDamage, damage);
    AppFixture app;
    const QString content = app.path(QStringLiteral("Talvenor.db"));
    // The damage comes before the window is shown, because the questionnaire is checked at start.
    damage.apply(content);
    // Stops here when the damage itself could not be made; the session would otherwise judge a
    // file that is not broken as intended.
    if (QTest::currentTestFailed())
        return;
    // Taken after the damage and before the program runs, as the state to compare with at the end.
    // A missing file and an empty one both read as no bytes, so existence is kept apart.
    const bool contentExisted = QFile::exists(content);
    const QByteArray contentBytes = [&] {
        QFile file(content);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    Session session(app);
    // The names "start" and "create" become the prefixes of the error lines, and the checks below
    // look for them.
    session.step(QStringLiteral("start"), [&] { app.show(); });
    session.step(QStringLiteral("create"), [&] { app.create(QStringLiteral("child.tlv")); });
    // A refused questionnaire makes no file: there is no profile or question to go on with.
    const bool created = QFile::exists(app.path(QStringLiteral("child.tlv")));
    // Asks the disk and not the outcome, so a file made against the rules is still driven through
    // the session and then fails the checks.
    if (created) {
        session.runFromProfile();
        // 25 moves go round a circle of three questions eight times and one step further, so a
        // move that gets stuck in a cycle would hang here.
        for (int i = 0; i < 25; ++i)
            session.step(QStringLiteral("next"), [&] { app.ui().click(QStringLiteral("btnNext")); });
        for (int i = 0; i < 25; ++i)
            session.step(QStringLiteral("no"), [&] { app.ui().click(QStringLiteral("btnNo")); });
        for (int i = 0; i < 25; ++i)
            session.step(QStringLiteral("previous"), [&] { app.ui().click(QStringLiteral("btnPrevious")); });
    }
    // Runs without a file too: the report must then end in an error box, and the window must still
    // close.
    session.finish();

    // Comes before the outcome is looked at, since no damage excuses an unclear box.
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    QVERIFY(session.closed);
    if (damage.outcome == Outcome::Refused) {
        // Said at start, with the reason; then every file command is refused the same way, and
        // nothing is made or written.
        QVERIFY2(!session.errors.isEmpty() && session.errors.first().startsWith(QStringLiteral("start: ")),
                 qPrintable(session.errors.join(QLatin1Char('\n'))));
        // The first error is the one from the start step, as checked just above, so this is the
        // reason shown at start.
        QVERIFY2(session.errors.first().contains(QStringLiteral("Переустановите программу")),
                 qPrintable(session.errors.first()));
        QVERIFY(!QFile::exists(app.path(QStringLiteral("child.tlv"))));
        // Still 0 because runFromProfile() was never called.
        QCOMPARE(session.ratedRowId, 0);
    } else if (damage.outcome == Outcome::Works) {
        // Warnings count as failures here as well; notices do not, since a question without skills
        // is allowed to say so.
        QVERIFY2(session.errors.isEmpty() && session.warnings.isEmpty(),
                 qPrintable((session.errors + session.warnings).join(QLatin1Char('\n'))));
        // One box for the saved file and one for the points, from the single report that finish()
        // makes.
        QCOMPARE(session.reportMessages.size(), 2);
    } else {
        QVERIFY2(!session.errors.isEmpty(), "every step worked: the case belongs to the working ones");
    }
    // Each box names the broken file, so the assessor knows it is not the assessment file.
    // (Without a file, the report at the end can only say that no file is open.)
    for (const QString& error : std::as_const(session.errors)) {
        // With a file made, errors of every step must name the questionnaire. Without one, only
        // those of start and create must: a line such as "report: ..." is passed over.
        if (created || error.startsWith(QStringLiteral("start: ")) ||
            error.startsWith(QStringLiteral("create: ")))
            QVERIFY2(error.contains(QStringLiteral("Talvenor.db")), qPrintable(error));
    }
    // 2 is the index Session chose in the selector, so this shows that the rating reached its own
    // row in spite of the damage. Without a rated row there is nothing to look up.
    if (session.ratedRowId > 0)
        QCOMPARE(TestDb::value(app.path(QStringLiteral("child.tlv")),
                               QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {session.ratedRowId})
                     .toInt(),
                 2);
    // The questionnaire is only ever read, and a missing one is not made up.
    QCOMPARE(QFile::exists(content), contentExisted);
    // A file that cannot be opened reads as empty here, just as it did before the session, so the
    // missing questionnaire compares equal.
    QFile file(content);
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), contentBytes);
}

void TestBadContent::cycleOfLinksIsWalkedOneStepPerMove_data()
{
    // The link names the column being followed and also picks the button in the test; visited
    // lists the question expected after each click.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("visited");
    // Six steps from 1а are two full rounds, so the second shows that nothing changed after the
    // first return.
    const QStringList forward = {QStringLiteral("1б"), QStringLiteral("1в"), QStringLiteral("1а"),
                                 QStringLiteral("1б"), QStringLiteral("1в"), QStringLiteral("1а")};
    QTest::newRow("next") << QStringLiteral("Next") << forward;
    QTest::newRow("no") << QStringLiteral("NoJump") << forward;
    // Starts from 1б, where the test stands after its one step forward, so the first step back
    // gives 1а and the next crosses the changed link to 1в.
    QTest::newRow("previous") << QStringLiteral("Previous")
                              << QStringList{QStringLiteral("1а"), QStringLiteral("1в"),
                                             QStringLiteral("1б"), QStringLiteral("1а"),
                                             QStringLiteral("1в"), QStringLiteral("1б")};
}

// Three questions linked in a circle: every move takes exactly one step round it.
void TestBadContent::cycleOfLinksIsWalkedOneStepPerMove()
{
    QFETCH(QString, link);
    QFETCH(QStringList, visited);
    AppFixture app;
    // Closes the circle in both directions: 1в leads on to 1а by Next and NoJump, and 1а leads
    // back to 1в. The links between the three stay as shipped.
    TestDb::execAll(app.path(QStringLiteral("Talvenor.db")),
                    {QStringLiteral("UPDATE Questions SET Next = '1а', NoJump = '1а' WHERE QUID = '1в'"),
                     QStringLiteral("UPDATE Questions SET Previous = '1в' WHERE QUID = '1а'")});
    app.startNewAssessment();
    QCOMPARE(app.ui().label(QStringLiteral("lblQUID"))->text(), First);
    // «Предыдущий» is off on the first question until a step forward: one is taken first.
    if (link == QLatin1String("Previous")) {
        // This step is not part of visited; the label is checked so that the walk back starts from
        // a known question.
        app.ui().click(QStringLiteral("btnNext"));
        QCOMPARE(app.ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("1б"));
    }
    for (const QString& expected : visited) {
        if (link == QLatin1String("Next"))
            app.ui().click(QStringLiteral("btnNext"));
        else if (link == QLatin1String("NoJump"))
            app.ui().click(QStringLiteral("btnNo"));
        else
            app.ui().click(QStringLiteral("btnPrevious"));
        // Checked after each click, so a move of no step or of two fails at once: from 1а, two
        // steps would show 1в instead of 1б.
        QCOMPARE(app.ui().label(QStringLiteral("lblQUID"))->text(), expected);
    }
    // Stricter than the sessions above: not even a notice may appear on the way round.
    QVERIFY(app.platform.messages.isEmpty());
}

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestBadContent)
#include "tst_badcontent.moc"
