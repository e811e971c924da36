#include "contentstore.h"

ContentStore::ContentStore()
    : dbMainConn(DbConnection::uniqueName(QStringLiteral("dbMainConn")),
                 DbConnection::Access::ReadOnly, ReadLimit),
      dbMainQQuery(dbMainConn), dbMainSQuery(dbMainConn)
{
}

void ContentStore::connect(const QString& path)
{
    dbMainQQuery.close();
    dbMainSQuery.close();
    dbMainConn.close();
    dbMainConn.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    dbMainConn.open();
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

QVector<TMainDBSkills> ContentStore::skillsOfQuestion(const QString& quid)
{
    dbMainSQuery.open(QStringLiteral("SELECT rowid AS rowid, * FROM Skills WHERE QUID = ?"), {quid});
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
