#pragma once

// A test's own connection to an SQLite file: to check what the program really wrote, and to
// change a file behind the program's back. Every call opens its connection, runs, and removes
// the connection again; a failure throws std::runtime_error naming the statement.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>

namespace TestDb {

// A connection of its own to path (the file is created when missing), open while it lives.
class Connection
{
public:
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& db() { return m_db; }
    // Runs one statement with its values bound.
    void exec(const QString& sql, const QVariantList& values = {});

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Runs body(QSqlDatabase&) on a connection of its own and gives back what it returns.
template <typename Body> auto withConnection(const QString& path, Body&& body)
{
    Connection connection(path);
    return body(connection.db());
}

void exec(const QString& path, const QString& sql, const QVariantList& values = {});
// Runs the statements one after the other, statement i with values[i]; a transaction is
// theirs to begin ("BEGIN" ... "COMMIT").
void execAll(const QString& path, const QStringList& statements, const QList<QVariantList>& values = {});
// The first column of the first row; invalid when there is no row.
QVariant value(const QString& path, const QString& sql, const QVariantList& values = {});
// Every row, its columns joined by "|" (a null column reads "NULL").
QStringList rows(const QString& path, const QString& sql, const QVariantList& values = {});

} // namespace TestDb
