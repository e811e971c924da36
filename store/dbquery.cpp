/*
 * Runs statements with bound values and buffers their rows. open() copies the rows out of a local
 * QSqlQuery, so no cursor stays on the file afterwards, and text(), integer() and isNull() read
 * that copy through value(). open() and execute() both discard the previous rows first and report
 * a failed statement as a StoreError.
 */
#include "dbquery.h"

#include "dbconnection.h"
#include "sqlitereasons.h"
#include "storeerror.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>

StoreError DbQuery::failure(const QSqlError& error) const
{
    return StoreError(SqliteReasons::of(error, m_connection.databasePath()),
                      SqliteReasons::isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failure);
}

void DbQuery::runPrepared(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    // One allowance covers preparing, running and, for open(), stepping through the rows, because
    // nothing refills it until the next statement.
    m_connection.startStatement();
    if (!query.prepare(sql))
        throw failure(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw failure(query.lastError());
}

void DbQuery::open(const QString& sql, const QVariantList& values)
{
    close();
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    runPrepared(query, sql, values);
    // Taken even when no row follows, so that value() can tell an empty result from a missing
    // column.
    m_columns = query.record();
    // The limit is tested before next(): with a limit of 50 and 50 rows kept, no 51st row is
    // fetched. next() also returns false on an error, hence the check after the loop.
    while (m_rows.size() < m_connection.fetchLimit() && query.next())
        m_rows.append(query.record());
    if (query.lastError().isValid())
        throw failure(query.lastError());
}

int DbQuery::execute(const QString& sql, const QVariantList& values)
{
    close();
    QSqlQuery query(m_connection.database());
    runPrepared(query, sql, values);
    return query.numRowsAffected();
}

QVariant DbQuery::value(int row, const QString& column) const
{
    if (m_columns.indexOf(column) < 0)
        throw StoreError(QStringLiteral("В файле «%1» нет столбца «%2»: файл повреждён или "
                                        "создан другой программой.")
                             .arg(QDir::toNativeSeparators(m_connection.databasePath()), column));
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(column);
}

QString DbQuery::text(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

int DbQuery::integer(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong number = v.toLongLong(&ok);
    // A value of 2147483648 fits qlonglong but exceeds INT_MAX and is reported as too large; text
    // such as abc does not convert at all. NULL and a missing row have already given 0.
    if (!ok || number < INT_MIN || number > INT_MAX) {
        // Which file holds the value matters: the questionnaire and the assessment file
        // are both read by the same action.
        const QString what = ok ? QStringLiteral("слишком большое число") : QStringLiteral("не целое число");
        throw StoreError(QStringLiteral("В файле «%1» в столбце «%2» записано %3: «%4». Файл "
                                        "повреждён или изменён другой программой.")
                             .arg(QDir::toNativeSeparators(m_connection.databasePath()), column, what,
                                  v.toString().left(40)));
    }
    return int(number);
}

bool DbQuery::isNull(int row, const QString& column) const
{
    return value(row, column).isNull();
}
