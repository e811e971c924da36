/*
 * Collects questions and skills in memory through chained calls and writes them out as two SQLite
 * files, the content and the template that goes with it. A skill's rowid is the key between them:
 * the same number names its row in Skills and its rating in User. writeLaterValues() then alters a
 * file already made from the template. The expected report values are written by hand, so a change
 * to reportFixture() needs the same change there. FixtureDb logs writes to an assessment file by
 * means of triggers.
 */
#include "questionnairefixture.h"

#include "testdb.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <stdexcept>

FixtureQuestionnaire& FixtureQuestionnaire::question(const QString& quid, const QString& next,
                                                     const QString& noJump, const QString& previous,
                                                     const QString& statement)
{
    // The links are stored as given; nothing here checks that they name a question that exists.
    questions.append({quid, statement.isEmpty() ? QStringLiteral("Утверждение %1").arg(quid) : statement,
                      QStringLiteral("Вопрос %1?").arg(quid), next, noJump, previous});
    return *this;
}

FixtureQuestionnaire& FixtureQuestionnaire::skill(const QString& quid, int fieldNum, int category,
                                                  const QString& text, qint64 rowid)
{
    // Counts on from the last skill added, not from the highest rowid: after an explicit 100 comes
    // 101. Explicit numbers must therefore leave room for the ones that follow, since a rowid can
    // occur only once in the table.
    const qint64 id = rowid > 0 ? rowid : (skills.isEmpty() ? 1 : skills.constLast().rowid + 1);
    skills.append({id, quid, fieldNum, category,
                   text.isEmpty() ? QStringLiteral("Навык %1 (поле %2)").arg(id).arg(fieldNum) : text});
    return *this;
}

void FixtureQuestionnaire::writeContent(const QString& path) const
{
    // An older file would still have its tables, and CREATE TABLE would fail on them.
    QFile::remove(path);
    TestDb::Connection db(path);
    db.exec(QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, Next TEXT, "
                           "NoJump TEXT, Previous TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                           "Skill INTEGER, Text TEXT)"));
    // One transaction for all rows; otherwise SQLite would commit every insert on its own.
    db.exec(QStringLiteral("BEGIN"));
    for (const FixtureQuestion& q : questions)
        db.exec(QStringLiteral("INSERT INTO Questions VALUES (?, ?, ?, ?, ?, ?)"),
                {q.QUID, q.Statement, q.Question, q.Next, q.NoJump, q.Previous});
    // The rowid is written explicitly so that it agrees with the User rows of the template,
    // whatever numbers the test chose.
    for (const FixtureSkill& s : skills)
        db.exec(QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {s.rowid, s.QUID, s.FieldNum, s.Level, s.Skill, s.Text});
    db.exec(QStringLiteral("COMMIT"));
}

void FixtureQuestionnaire::writeTemplate(const QString& path) const
{
    QFile::remove(path);
    TestDb::Connection db(path);
    db.exec(QStringLiteral("CREATE TABLE Profile (ResSurname TEXT, ResName TEXT, ResPatronymic TEXT, "
                           "Research TEXT, AsSurname TEXT, AsName TEXT, AsBirthday TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE User (Value INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, FieldComment TEXT)"));
    db.exec(QStringLiteral("BEGIN"));
    QSet<QString> seen;
    for (const FixtureQuestion& q : questions) {
        // A key added twice as a question still gets a single Yes row.
        if (withoutYes.contains(q.QUID) || seen.contains(q.QUID))
            continue;
        seen.insert(q.QUID);
        db.exec(QStringLiteral("INSERT INTO Yes VALUES (?, ?)"),
                {q.QUID, answeredYes.contains(q.QUID) ? 1 : 0});
    }
    // Every skill has its rating row: the program refuses a template that does not fit its
    // questionnaire. Rows left out are taken from each file made from it (writeLaterValues).
    for (const FixtureSkill& s : skills) {
        // A skill without a stored value is rated 0. A value in laterValues is not looked at here.
        db.exec(QStringLiteral("INSERT INTO User (rowid, Value) VALUES (?, ?)"),
                {s.rowid, storedValues.value(s.rowid, 0)});
    }
    // All 80 fields get a row, with or without skills, unless the test leaves them out.
    for (int field = 1; field <= 80; ++field) {
        if (withoutFields.contains(field))
            continue;
        db.exec(QStringLiteral("INSERT INTO Fields VALUES (?, ?, ?)"),
                {field, initialFieldVal, storedComments.value(field, QStringLiteral(""))});
    }
    db.exec(QStringLiteral("COMMIT"));
}

void FixtureQuestionnaire::writeInto(const QString& folder) const
{
    writeContent(QDir(folder).filePath(QStringLiteral("Talvenor.db")));
    writeTemplate(QDir(folder).filePath(QStringLiteral("Template.dat")));
}

FixtureQuestionnaire chainFixture()
{
    const QString q1 = QStringLiteral("1");
    const QString q2 = QStringLiteral("2");
    const QString q3 = QStringLiteral("3");
    FixtureQuestionnaire q;
    q.question(q1, q2, q3, QStringLiteral("A_"))
        .question(q2, q3, q3, q1)
        .question(q3, QStringLiteral("C!"), QStringLiteral("C!"), q2);
    q.skill(q1, 12, 1).skill(q1, 12, 2).skill(q2, 20, 3).skill(q3, 30, 9);
    return q;
}

void FixtureQuestionnaire::writeLaterValues(const QString& assessmentFile) const
{
    // Deletion comes first, and an UPDATE adds no row: a rowid in both withoutUser and laterValues
    // stays missing.
    for (const qint64 rowid : withoutUser)
        TestDb::exec(assessmentFile, QStringLiteral("DELETE FROM User WHERE rowid = ?"), {rowid});
    for (auto it = laterValues.cbegin(); it != laterValues.cend(); ++it)
        TestDb::exec(assessmentFile, QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                     {it.value(), it.key()});
}

FixtureQuestionnaire reportFixture()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1а"), QStringLiteral("1б"), QStringLiteral("1б"), QStringLiteral("A_"))
        .question(QStringLiteral("1б"), QStringLiteral("1в"), QStringLiteral("1в"), QStringLiteral("1а"))
        .question(QStringLiteral("1в"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("1б"));
    q.initialFieldVal = 2;
    // Skills in rowid order; a rating of nullopt leaves the skill without a User row.
    auto add = [&q](const char* quid, int field, int category, std::optional<int> rating, int count = 1) {
        // skill() picks the rowid, so the rating is filed under the number read back from the
        // skill just added.
        for (int i = 0; i < count; ++i) {
            q.skill(QString::fromUtf8(quid), field, category);
            if (rating)
                q.storedValues.insert(q.skills.constLast().rowid, *rating);
            else
                q.withoutUser.insert(q.skills.constLast().rowid);
        }
    };
    add("1а", 1, 1, 1); // field 1: rated 1, 2 and 0, so 2
    add("1а", 1, 1, 2);
    add("1а", 1, 2, 0);
    add("1а", 2, 1, 1); // field 2: highest 1
    add("1а", 2, 3, 0);
    add("1а", 3, 1, std::nullopt, 2); // field 3: no skill has a rating row, so 0
    add("1а", 7, 4, 0);
    // Has to follow its add() directly, as it takes the last skill, here rowid 8. The template
    // holds 0 for it until writeLaterValues() puts in the 7.
    q.laterValues.insert(q.skills.constLast().rowid, 7);
    add("1а", 80, 9, 2); // the last field
    // Rowids 10 to 59 are rated 1 and the next ten 2. The expected value of field 5 is 1, so a
    // report that looks past the 50th skill, or sorts by category, shows 2 instead.
    add("1б", 5, 9, 1, 50);
    add("1б", 5, 1, 2, 10);
    // The same with 0 in the first 50: field 6 is expected to be 0 and so is absent from
    // reportFixtureValues().
    add("1в", 6, 9, 0, 50);
    add("1в", 6, 1, 2, 10);
    add("1в", 8, 2, std::nullopt); // field 8: one skill without a rating row, one rated 2
    add("1в", 8, 2, 2);
    return q;
}

QMap<int, int> reportFixtureValues(bool laterValuesWritten)
{
    if (!laterValuesWritten)
        return {{1, 2}, {2, 1}, {5, 1}, {8, 2}, {80, 2}};
    return {{1, 2}, {2, 1}, {5, 1}, {7, 7}, {8, 2}, {80, 2}};
}

int reportFixturePoints(bool laterValuesWritten)
{
    // 2 + 1 + 1 + 2 + 2 makes 8, and the 7 of field 7 makes 15.
    return laterValuesWritten ? 15 : 8;
}

void copyShippedDataFiles(const QString& folder)
{
    // A run as another user (see unprivileged.h) brings its own copies of the data files.
    const QString dataDir = qEnvironmentVariable("TALVENOR_TEST_DATA_DIR", QStringLiteral(TALVENOR_BIN_DIR));
    for (const char* name : {"Talvenor.db", "Template.dat"}) {
        const QString source = dataDir + QLatin1Char('/') + QLatin1String(name);
        // QFile::copy does not overwrite, so a folder that already holds one of the files ends in
        // the exception as well.
        if (!QFile::copy(source, QDir(folder).filePath(QLatin1String(name))))
            throw std::runtime_error("cannot copy the shipped data files; build the talvenor_data target");
    }
}

namespace FixtureDb {

// Call it once per file, before the writes to be observed: a second call fails on the existing
// WriteLog table. Deletions are not recorded.
void recordWrites(const QString& dbPath)
{
    QStringList statements = {QStringLiteral("CREATE TABLE WriteLog (TableName TEXT, RowNum INTEGER)")};
    for (const char* table : {"Profile", "Yes", "User", "Fields"}) {
        for (const char* event : {"INSERT", "UPDATE"}) {
            // For User and UPDATE this makes the trigger log_User_UPDATE, which adds the row
            // ('User', rowid) for each row updated.
            statements.append(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN "
                                             "INSERT INTO WriteLog VALUES ('%1', NEW.rowid); END")
                                  .arg(QLatin1String(table), QLatin1String(event)));
        }
    }
    TestDb::execAll(dbPath, statements);
}

QStringList writes(const QString& dbPath)
{
    // The log's own rowid grows with each entry, so the rows come back in the order of the writes.
    return TestDb::rows(dbPath, QStringLiteral("SELECT TableName, RowNum FROM WriteLog ORDER BY rowid"));
}

} // namespace FixtureDb
