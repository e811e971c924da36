#include "contentstore.h"

#include "contentcheck.h"
#include "storeerror.h"

#include <QStringList>

ContentStore::ContentStore()
    : dbMainConn(DbConnection::uniqueName(QStringLiteral("dbMainConn")), DbConnection::Access::ReadOnly,
                 ReadLimit),
      dbMainQQuery(dbMainConn), dbMainSQuery(dbMainConn)
{
}

void ContentStore::connect(const QString& path, const QString& templatePath)
{
    dbMainQQuery.close();
    dbMainSQuery.close();
    dbMainConn.close();
    dbMainConn.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    QString reason;
    try {
        dbMainConn.open();
        // A file that is no questionnaire database, or one changed since it was shipped, fails
        // here with the reason, before any rating is read or written by its rowids.
        reason = ContentCheck(dbMainSQuery, path, templatePath).problem();
    } catch (const StoreError& error) {
        // The store's message already names the file.
        reason = QStringLiteral("База вопросов программы не читается. ") + error.message();
    }
    dbMainSQuery.close();
    if (reason.isEmpty())
        return;
    dbMainConn.markUnavailable(reason);
    throw StoreError(reason);
}

QuestionRow ContentStore::currentRow() const
{
    QuestionRow row;
    row.found = dbMainQQuery.rowCount() > 0;
    row.QUID = dbMainQQuery.text(0, QStringLiteral("QUID"));
    row.Statement = dbMainQQuery.text(0, QStringLiteral("Statement"));
    row.Question = dbMainQQuery.text(0, QStringLiteral("Question"));
    row.Next = dbMainQQuery.text(0, QStringLiteral("Next"));
    row.NoJump = dbMainQQuery.text(0, QStringLiteral("NoJump"));
    row.Previous = dbMainQQuery.text(0, QStringLiteral("Previous"));
    return row;
}

QuestionRow ContentStore::firstQuestion()
{
    dbMainQQuery.open(QStringLiteral("SELECT * FROM Questions WHERE rowid = ?"), {1});
    return currentRow();
}

QuestionRow ContentStore::questionByKey(const QString& quid)
{
    dbMainQQuery.open(QStringLiteral("SELECT * FROM Questions WHERE QUID = ?"), {quid});
    return currentRow();
}

QuestionPlace ContentStore::placeOf(const QString& quid)
{
    // The question a move loads is the first row of its key; a key no row has counts no row.
    dbMainSQuery.open(QStringLiteral("SELECT (SELECT count(*) FROM Questions WHERE rowid <= "
                                     "(SELECT min(rowid) FROM Questions WHERE QUID = ?)) AS Number, "
                                     "(SELECT count(*) FROM Questions) AS Count"),
                      {quid});
    QuestionPlace place;
    place.number = dbMainSQuery.integer(0, QStringLiteral("Number"));
    place.count = dbMainSQuery.integer(0, QStringLiteral("Count"));
    return place;
}

QVector<TMainDBSkills> ContentStore::skillsOfQuestion(const QString& quid)
{
    dbMainSQuery.open(QStringLiteral("SELECT rowid AS rowid, * FROM Skills WHERE QUID = ?"), {quid});
    return readSkills();
}

QStringList ContentStore::questionKeys()
{
    // One row holding them all: a read keeps only the first fetch batch of rows. The unit
    // separator cannot be part of a key typed into the questionnaire.
    dbMainSQuery.open(QStringLiteral("SELECT group_concat(QUID, char(31)) AS Keys FROM "
                                     "(SELECT QUID FROM Questions GROUP BY QUID ORDER BY min(rowid))"),
                      {});
    return dbMainSQuery.text(0, QStringLiteral("Keys")).split(QChar(31), Qt::SkipEmptyParts);
}

QVector<TMainDBSkills> ContentStore::skillsOfField(int fieldNum)
{
    dbMainSQuery.open(QStringLiteral("SELECT rowid AS rowid, * FROM Skills WHERE FieldNum = ?"), {fieldNum});
    return readSkills();
}

QVector<TMainDBSkills> ContentStore::readSkills()
{
    QVector<TMainDBSkills> skills;
    for (int i = 0; i < dbMainSQuery.rowCount(); ++i) {
        TMainDBSkills s;
        s.RowID = dbMainSQuery.integer(i, QStringLiteral("rowid"));
        s.QUID = dbMainSQuery.text(i, QStringLiteral("QUID"));
        s.FieldNum = dbMainSQuery.integer(i, QStringLiteral("FieldNum"));
        s.Level = dbMainSQuery.integer(i, QStringLiteral("Level"));
        s.Skill = dbMainSQuery.integer(i, QStringLiteral("Skill"));
        s.Text = dbMainSQuery.text(i, QStringLiteral("Text"));
        skills.append(s);
    }
    return skills;
}

QVector<int> ContentStore::skillRowIdsOfField(int fieldNum)
{
    dbMainSQuery.open(QStringLiteral("SELECT rowid AS rowid FROM Skills WHERE FieldNum = ?"), {fieldNum});
    QVector<int> rowIds;
    for (int i = 0; i < dbMainSQuery.rowCount(); ++i)
        rowIds.append(dbMainSQuery.integer(i, QStringLiteral("rowid")));
    return rowIds;
}

QVector<int> ContentStore::allSkillRowIds()
{
    // One row holding them all: a read keeps only the first fetch batch of rows.
    dbMainSQuery.open(QStringLiteral("SELECT group_concat(rowid) AS RowIds FROM Skills"), {});
    QVector<int> rowIds;
    const QString list = dbMainSQuery.text(0, QStringLiteral("RowIds"));
    for (const QStringView id : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        rowIds.append(id.toInt());
    return rowIds;
}

QString ContentStore::skillText(int rowId)
{
    dbMainSQuery.open(QStringLiteral("SELECT Text FROM Skills WHERE rowid = ?"), {rowId});
    return dbMainSQuery.text(0, QStringLiteral("Text"));
}
