#include "dbquery.h"

#include "dbconnection.h"
#include "storeerror.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>

namespace {

bool isBusy(const QSqlError& error)
{
    // SQLITE_BUSY, SQLITE_LOCKED: another program held the file past the busy timeout.
    return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6");
}

QString describe(const QSqlError& error, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    if (isBusy(error))
        return QStringLiteral("Файл «%1» занят: он сейчас записывается другой программой или другим окном, "
                              "где он открыт. Подождите немного и повторите действие; если это не "
                              "поможет, закройте ту программу.")
            .arg(file);
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    // The engine speaks English: the sentence says in Russian what happened, its own words
    // follow in brackets for whoever looks into the file.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 1: // SQLITE_ERROR: a table or column of another shape, a view in place of a table
        return QStringLiteral("Файл «%1» устроен не так, как ожидает программа: возможно, он создан "
                              "или изменён другой программой (%2).")
            .arg(file, text);
    case 8: // SQLITE_READONLY, also when the file was moved or removed after it was opened
        return QStringLiteral("В файл «%1» нельзя записать: он доступен только для чтения или был "
                              "перемещён либо удалён после открытия. Откройте файл заново через "
                              "меню «Файл» (%2).")
            .arg(file, text);
    case 9: // SQLITE_INTERRUPT: the statement ran past its allowance of steps
        return QStringLiteral("Работа с файлом «%1» остановлена: действие заняло слишком много "
                              "времени. Вероятно, файл изменён другой программой (%2).")
            .arg(file, text);
    case 10: // SQLITE_IOERR
        return QStringLiteral("Не удалось прочитать или записать файл «%1»: проверьте, что диск "
                              "доступен, и повторите действие (%2).")
            .arg(file, text);
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("Файл «%1» повреждён (%2).").arg(file, text);
    case 13: // SQLITE_FULL
        return QStringLiteral("На диске не хватает места для файла «%1». Освободите место и повторите "
                              "действие (%2).")
            .arg(file, text);
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("Не удалось открыть файл «%1» (%2).").arg(file, text);
    default:
        return QStringLiteral("Ошибка при работе с файлом «%1» (%2).").arg(file, text);
    }
}

} // namespace

StoreError DbQuery::failure(const QSqlError& error) const
{
    return StoreError(describe(error, m_connection.databasePath()),
                      isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failure);
}

void DbQuery::runPrepared(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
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
    m_columns = query.record();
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
