#include "carriedratings.h"

#include "dbconnection.h"
#include "dbquery.h"

#include <QStringList>

namespace {

bool hasTable(DbConnection& connection)
{
    DbQuery query(connection);
    query.open(QStringLiteral("SELECT count(*) AS n FROM pragma_table_list "
                              "WHERE schema = 'main' AND name = 'CarriedRatings' AND type = 'table'"),
               {});
    return query.integer(0, QStringLiteral("n")) > 0;
}

} // namespace

namespace CarriedRatings {

void createTable(DbConnection& connection)
{
    // No key or constraint that would make an index: the file check allows no index in a file.
    DbQuery(connection)
        .execute(QStringLiteral("CREATE TABLE IF NOT EXISTS CarriedRatings "
                                "(Row INTEGER NOT NULL, SkillKey TEXT NOT NULL, "
                                "FromDate TEXT NOT NULL)"),
                 {});
}

void mark(DbConnection& connection, const Mark& mark)
{
    DbQuery query(connection);
    query.execute(QStringLiteral("DELETE FROM CarriedRatings WHERE Row = ?"), {mark.row});
    query.execute(QStringLiteral("INSERT INTO CarriedRatings (Row, SkillKey, FromDate) VALUES (?, ?, ?)"),
                  // A questionnaire without keys gives none: stored empty, never as null.
                  {mark.row, mark.key.isNull() ? QStringLiteral("") : mark.key,
                   mark.from.isValid() ? mark.from.toString(Qt::ISODate) : QStringLiteral("")});
}

QVector<Mark> read(DbConnection& connection)
{
    if (!hasTable(connection))
        return {};
    // One row holding them all: a read keeps only the first fetch batch of rows. The unit
    // separator cannot stand in a key or an ISO date.
    DbQuery query(connection);
    query.open(QStringLiteral("SELECT group_concat(Row || char(31) || SkillKey || char(31) || FromDate, "
                              "char(30)) AS list FROM (SELECT Row, SkillKey, FromDate FROM CarriedRatings "
                              "ORDER BY Row)"),
               {});
    QVector<Mark> marks;
    const QString list = query.text(0, QStringLiteral("list"));
    for (const QString& item : list.split(QChar(30), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QChar(31));
        bool ok = false;
        const int row = parts.value(0).toInt(&ok);
        if (!ok || parts.size() != 3)
            continue;
        if (!marks.isEmpty() && marks.constLast().row == row)
            continue;
        marks.append({row, parts.at(1), QDate::fromString(parts.at(2), Qt::ISODate)});
    }
    return marks;
}

int clear(DbConnection& connection, const QVector<int>& rows)
{
    if (rows.isEmpty() || !hasTable(connection))
        return 0;
    // A field's marks go at once or not at all.
    DbQuery query(connection);
    query.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
    int cleared = 0;
    try {
        for (int row : rows)
            cleared += query.execute(QStringLiteral("DELETE FROM CarriedRatings WHERE Row = ?"), {row});
        query.execute(QStringLiteral("COMMIT"), {});
    } catch (...) {
        try {
            query.execute(QStringLiteral("ROLLBACK"), {});
        } catch (...) {
        }
        throw;
    }
    return cleared;
}

} // namespace CarriedRatings
