/*
 * Gives tests direct SQL access to a file through short-lived, separately named Qt connections.
 * The free functions open a Connection, send their statement through run, copy the results out and
 * let the destructor unregister the connection.
 */
#include "testdb.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TestDb {

namespace {

std::runtime_error failure(const QString& what, const QSqlError& error)
{
    return std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

// Values are bound by position, the first to the first "?". Preparing and executing can each fail,
// and both throw with the statement's text.
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw failure(sql, query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw failure(sql, query.lastError());
    return query;
}

} // namespace

Connection::Connection(const QString& path)
{
    static QAtomicInt counter;
    // Qt replaces a connection registered under a name already in use, so each one gets a new
    // number.
    m_name = QStringLiteral("test-connection-%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    // A constructor that throws gets no destructor call, so the name is unregistered here, after
    // the error has been copied.
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw failure(path, error);
    }
}

Connection::~Connection()
{
    m_db.close();
    // The member must let go of the connection first; removeDatabase warns when a handle still
    // uses it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::exec(const QString& sql, const QVariantList& values)
{
    run(m_db, sql, values);
}

void exec(const QString& path, const QString& sql, const QVariantList& values)
{
    Connection(path).exec(sql, values);
}

void execAll(const QString& path, const QStringList& statements, const QList<QVariantList>& values)
{
    Connection connection(path);
    // A list shorter than the statements is fine: value(i) gives an empty list past its end.
    for (int i = 0; i < statements.size(); ++i)
        connection.exec(statements.at(i), values.value(i));
}

QVariant value(const QString& path, const QString& sql, const QVariantList& values)
{
    Connection connection(path);
    // Declared after the connection, so the query is destroyed before the connection closes.
    QSqlQuery query = run(connection.db(), sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QStringList rows(const QString& path, const QString& sql, const QVariantList& values)
{
    Connection connection(path);
    QSqlQuery query = run(connection.db(), sql, values);
    QStringList result;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        result.append(columns.join(QLatin1Char('|')));
    }
    return result;
}

} // namespace TestDb
