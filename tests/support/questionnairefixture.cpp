#include "questionnairefixture.h"

#include "testdb.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

FixtureQuestionnaire& FixtureQuestionnaire::question(const QString& quid, const QString& next,
                                                     const QString& noJump, const QString& previous,
                                                     const QString& statement)
{
    questions.append({quid, statement.isEmpty() ? QStringLiteral("Утверждение %1").arg(quid) : statement,
                      QStringLiteral("Вопрос %1?").arg(quid), next, noJump, previous});
    return *this;
}

FixtureQuestionnaire& FixtureQuestionnaire::skill(const QString& quid, int fieldNum, int category,
                                                  const QString& text, qint64 rowid)
{
    const qint64 id = rowid > 0 ? rowid : (skills.isEmpty() ? 1 : skills.constLast().rowid + 1);
    skills.append({id, quid, fieldNum, category,
                   text.isEmpty() ? QStringLiteral("Навык %1 (поле %2)").arg(id).arg(fieldNum) : text});
    return *this;
}

void FixtureQuestionnaire::writeContent(const QString& path) const
{
    QFile::remove(path);
    TestDb::Connection db(path);
    db.exec(QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, Next TEXT, "
                           "NoJump TEXT, Previous TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                           "Skill INTEGER, Text TEXT)"));
    db.exec(QStringLiteral("BEGIN"));
    for (const FixtureQuestion& q : questions)
        db.exec(QStringLiteral("INSERT INTO Questions VALUES (?, ?, ?, ?, ?, ?)"),
                {q.QUID, q.Statement, q.Question, q.Next, q.NoJump, q.Previous});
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
        if (withoutYes.contains(q.QUID) || seen.contains(q.QUID))
            continue;
        seen.insert(q.QUID);
        db.exec(QStringLiteral("INSERT INTO Yes VALUES (?, ?)"), {q.QUID, answeredYes.contains(q.QUID) ? 1 : 0});
    }
    for (const FixtureSkill& s : skills) {
        if (withoutUser.contains(s.rowid))
            continue;
        db.exec(QStringLiteral("INSERT INTO User (rowid, Value) VALUES (?, ?)"),
                {s.rowid, storedValues.value(s.rowid, 0)});
    }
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

void copyShippedDataFiles(const QString& folder)
{
    for (const char* name : {"Talvenor.db", "Template.dat"}) {
        const QString source = QStringLiteral(TALVENOR_BIN_DIR "/") + QLatin1String(name);
        if (!QFile::copy(source, QDir(folder).filePath(QLatin1String(name))))
            throw std::runtime_error("cannot copy the shipped data files; build the talvenor_data target");
    }
}

namespace FixtureDb {

void recordWrites(const QString& dbPath)
{
    QStringList statements = {QStringLiteral("CREATE TABLE WriteLog (TableName TEXT, RowNum INTEGER)")};
    for (const char* table : {"Profile", "Yes", "User", "Fields"}) {
        for (const char* event : {"INSERT", "UPDATE"}) {
            statements.append(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN "
                                             "INSERT INTO WriteLog VALUES ('%1', NEW.rowid); END")
                                  .arg(QLatin1String(table), QLatin1String(event)));
        }
    }
    TestDb::execAll(dbPath, statements);
}

QStringList writes(const QString& dbPath)
{
    return TestDb::rows(dbPath, QStringLiteral("SELECT TableName, RowNum FROM WriteLog ORDER BY rowid"));
}

} // namespace FixtureDb
