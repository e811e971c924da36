#include "workflowfixture.h"

#include "appfixture.h"

#include "unMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QtTest>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace {

void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

} // namespace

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
    withTestConnection(path, [this](QSqlDatabase& db) {
        run(db, QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, Next TEXT, "
                               "NoJump TEXT, Previous TEXT)"));
        run(db, QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                               "Skill INTEGER, Text TEXT)"));
        db.transaction();
        for (const FixtureQuestion& q : questions)
            run(db, QStringLiteral("INSERT INTO Questions VALUES (?, ?, ?, ?, ?, ?)"),
                {q.QUID, q.Statement, q.Question, q.Next, q.NoJump, q.Previous});
        for (const FixtureSkill& s : skills)
            run(db, QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                {s.rowid, s.QUID, s.FieldNum, s.Level, s.Skill, s.Text});
        db.commit();
        return 0;
    });
}

void FixtureQuestionnaire::writeTemplate(const QString& path) const
{
    QFile::remove(path);
    withTestConnection(path, [this](QSqlDatabase& db) {
        run(db, QStringLiteral("CREATE TABLE Profile (ResSurname TEXT, ResName TEXT, ResPatronymic TEXT, "
                               "Research TEXT, AsSurname TEXT, AsName TEXT, AsBirthday TEXT)"));
        run(db, QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)"));
        run(db, QStringLiteral("CREATE TABLE User (Value INTEGER)"));
        run(db, QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, FieldComment TEXT)"));
        db.transaction();
        QSet<QString> seen;
        for (const FixtureQuestion& q : questions) {
            if (withoutYes.contains(q.QUID) || seen.contains(q.QUID))
                continue;
            seen.insert(q.QUID);
            run(db, QStringLiteral("INSERT INTO Yes VALUES (?, ?)"), {q.QUID, answeredYes.contains(q.QUID) ? 1 : 0});
        }
        for (const FixtureSkill& s : skills) {
            if (withoutUser.contains(s.rowid))
                continue;
            run(db, QStringLiteral("INSERT INTO User (rowid, Value) VALUES (?, ?)"),
                {s.rowid, storedValues.value(s.rowid, 0)});
        }
        for (int field = 1; field <= 80; ++field) {
            if (withoutFields.contains(field))
                continue;
            run(db, QStringLiteral("INSERT INTO Fields VALUES (?, 0, ?)"),
                {field, storedComments.value(field, QStringLiteral(""))});
        }
        db.commit();
        return 0;
    });
}

void FixtureQuestionnaire::writeInto(const QString& folder) const
{
    writeContent(QDir(folder).filePath(QStringLiteral("Talvenor.db")));
    writeTemplate(QDir(folder).filePath(QStringLiteral("Template.dat")));
}

namespace FixtureDb {

QStringList rows(const QString& dbPath, const QString& sql, const QVariantList& values)
{
    return withTestConnection(dbPath, [&](QSqlDatabase& db) {
        QStringList result;
        QSqlQuery query(db);
        if (!query.prepare(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
            result.append(columns.join(QLatin1Char('|')));
        }
        query.finish();
        return result;
    });
}

void exec(const QString& dbPath, const QStringList& statements)
{
    withTestConnection(dbPath, [&](QSqlDatabase& db) {
        for (const QString& sql : statements)
            run(db, sql);
        return 0;
    });
}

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
    exec(dbPath, statements);
}

QStringList writes(const QString& dbPath)
{
    return rows(dbPath, QStringLiteral("SELECT TableName, RowNum FROM WriteLog ORDER BY rowid"));
}

} // namespace FixtureDb

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

namespace ViewOnScreen {

QVector<QComboBox*> selectors(const TfrmMain& form)
{
    QVector<QComboBox*> result;
    for (const TFieldHolder& holder : form.FieldHolders) {
        for (const TSkill& block : holder.Skills)
            result += block.cbxSkills;
    }
    return result;
}

QComboBox* selectorOf(const TfrmMain& form, int rowId)
{
    for (const TFieldHolder& holder : form.FieldHolders) {
        for (const TSkill& block : holder.Skills) {
            const int index = block.RowIDs.indexOf(rowId);
            if (index >= 0)
                return block.cbxSkills.at(index);
        }
    }
    return nullptr;
}

int panelsInScrollBox(const TfrmMain& form)
{
    return form.scrContent->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace ViewOnScreen
