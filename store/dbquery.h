#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

class DbConnection;

// A query object of one role on one connection. Every statement binds its values;
// a read keeps at most the connection's fetch limit of rows, the first batch.
class DbQuery
{
public:
    explicit DbQuery(DbConnection& connection) : m_connection(connection) {}

    void close() { m_rows.clear(); }

    // Runs a SELECT and keeps its first rows; columns are read by name afterwards.
    void open(const QString& sql, const QVariantList& values);
    // Runs a statement that returns no rows; gives the number of rows it changed.
    int execute(const QString& sql, const QVariantList& values);

    int rowCount() const { return m_rows.size(); }
    // A read of a row that does not exist gives empty text or 0, as the program expects
    // of a lookup that found nothing; a column the result does not have is an error.
    QString text(int row, const QString& column) const;
    int integer(int row, const QString& column) const;
    bool isNull(int row, const QString& column) const;

private:
    QVariant value(int row, const QString& column) const;
    void runPrepared(class QSqlQuery& query, const QString& sql, const QVariantList& values);
    class StoreError failure(const class QSqlError& error) const;

    DbConnection& m_connection;
    QVector<QSqlRecord> m_rows;
    QSqlRecord m_columns;
};
