#include "dbconnection.h"

#include "storeerror.h"
#include "walsnapshot.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace {
const QString DatabaseKey = QStringLiteral("Database=");
}

DbConnection::DbConnection(const QString& name, Access access, int fetchLimit)
    : m_name(name), m_access(access), m_fetchLimit(fetchLimit)
{
    m_params = {QStringLiteral("DriverID=SQLite")};
}

DbConnection::~DbConnection()
{
    close();
}

QString DbConnection::uniqueName(const QString& role)
{
    static QAtomicInt counter;
    return role + QLatin1Char('#') + QString::number(counter.fetchAndAddRelaxed(1));
}

void DbConnection::setParams(const QStringList& params)
{
    m_params = params;
}

QString DbConnection::databasePath() const
{
    for (const QString& param : m_params) {
        if (param.startsWith(DatabaseKey))
            return param.mid(DatabaseKey.size());
    }
    return {};
}

void DbConnection::open()
{
    try {
        connectFile();
        m_unavailable.clear();
    } catch (const StoreError& error) {
        m_unavailable = error.message();
        throw;
    }
}

void DbConnection::markUnavailable(const QString& reason)
{
    close();
    m_unavailable = reason;
}

void DbConnection::connectFile()
{
    close();
    const QString path = databasePath();
    if (path.isEmpty())
        throw StoreError(QStringLiteral("Файл оценки не открыт. Создайте новую матрицу или "
                                        "откройте существующую (меню «Файл»)."));
    const QFileInfo info(path);
    if (!info.exists())
        throw StoreError(QStringLiteral("Файл «%1» не найден. Проверьте, что он не был "
                                        "перемещён или удалён.")
                             .arg(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        throw StoreError(QStringLiteral("«%1» не является файлом.").arg(QDir::toNativeSeparators(path)));

    QString source = info.absoluteFilePath();
    if (m_access == Access::ReadOnly && WalSnapshot::isWalFile(source)) {
        // A reader of a WAL file would leave a -wal and a -shm beside it: it reads a copy.
        m_snapshot = std::make_unique<WalSnapshot>(source);
        source = m_snapshot->copyPath();
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // A URI with mode=ro or mode=rw makes SQLite refuse to create a missing file,
    // so a file removed after the check above is reported, not silently recreated.
    QString uri = QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded);
    uri += m_access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (m_access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_snapshot.reset();
        throw StoreError(QStringLiteral("Не удалось открыть файл «%1» (%2).")
                             .arg(QDir::toNativeSeparators(path), reason));
    }
}

void DbConnection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_snapshot.reset();
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    // Every action on a file that could not be opened repeats why, naming the file.
    if (!isOpen())
        throw StoreError(m_unavailable.isEmpty() ? QStringLiteral("Нет соединения с базой данных.")
                                                 : m_unavailable);
    return QSqlDatabase::database(m_name, false);
}
