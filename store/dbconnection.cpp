/*
 * Opens, guards and closes one named SQLite connection kept in Qt's registry. open() goes through
 * connectFile(), which checks the path, registers the connection under m_name and has
 * distrustFile() limit it before database() can hand it out. A failed open leaves nothing
 * registered and keeps its message in m_unavailable, which database() then throws.
 * startStatement() refills the step budget m_stepsLeft and the progress handler counts it down, so
 * whoever runs a statement must call startStatement() first.
 */
#include "dbconnection.h"

#include "filereasons.h"
#include "outputfile.h"
#include "sidefiles.h"
#include "sqlitereasons.h"
#include "sqliteuri.h"
#include "storeerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString DatabaseKey = QStringLiteral("Database=");

// SQLite calls the progress handler every this many steps of a statement.
constexpr int StepsPerCall = 1000;

// SQLite interrupts the statement when this returns non-zero. The budget of 20,000,000 steps is
// spent in calls of 1000: call 20,000 brings it to 0, which still passes, and call 20,001 makes it
// negative and stops the statement.
int stopRunawayStatement(void* stepsLeft)
{
    qint64& left = *static_cast<qint64*>(stepsLeft);
    left -= StepsPerCall;
    return left < 0 ? 1 : 0;
}

// The driver's own connection handle. The driver links the same shared SQLite library as
// this store, so the handle may be passed to it.
sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The cast below is unchecked, so the type name is compared first; a handle of another kind
    // gives null. constData() points to the stored pointer, not to the connection.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

DbConnection::DbConnection(const QString& name, Access access, int fetchLimit)
    : m_name(name), m_access(access), m_fetchLimit(fetchLimit)
{
    m_params = {QStringLiteral("DriverID=SQLite")};
}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::setBusyTimeoutMs(int ms)
{
    m_busyTimeoutMs = ms;
    // The connect options are read only when a connection is opened, so an open one gets the new
    // value through its handle.
    if (!isOpen())
        return;
    if (sqlite3* handle = handleOf(QSqlDatabase::database(m_name, false)))
        sqlite3_busy_timeout(handle, ms);
}

void DbConnection::openFile(const QString& path)
{
    setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    open();
}

QString DbConnection::uniqueName(const QString& role)
{
    // The number is taken and advanced in one atomic step, so two threads asking for the same role
    // still get different names, such as role#0 and role#1.
    static QAtomicInt counter;
    return role + QLatin1Char('#') + QString::number(counter.fetchAndAddRelaxed(1));
}

bool DbConnection::writerHolds(const QString& path)
{
    const QString uri =
        SqliteUri::fromAbsolutePath(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath())) +
        QStringLiteral("?mode=ro");
    sqlite3* db = nullptr;
    bool held = false;
    // Opening reads nothing: no journal is looked at or played back.
    if (sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
            file->pMethods) {
            // SQLite's file layer sets reserved when some connection holds a RESERVED lock or a
            // stronger one. A file that cannot be opened or asked counts as not held.
            int reserved = 0;
            held = file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK && reserved != 0;
        }
    }
    sqlite3_close(db);
    return held;
}

bool DbConnection::copyFileTo(const QString& destination, QString* cause)
{
    const auto fail = [&](const QString& why) {
        if (cause)
            *cause = QStringLiteral("файл «%1» не читается (%2)")
                         .arg(QDir::toNativeSeparators(databasePath()), why);
        return false;
    };
    // isOpen() is asked first because database() throws on a closed connection, while this method
    // reports failure by returning false.
    sqlite3* handle = isOpen() ? handleOf(database()) : nullptr;
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return fail(QStringLiteral("нет соединения с файлом"));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < 0)
        return fail(QStringLiteral("размер файла не читается"));
    OutputFile copy(destination, OutputFile::Mode::CreateNew);
    const auto copyFailed = [&] {
        if (cause)
            *cause = FileReasons::causeOf(destination, copy.lastFault());
        return false;
    };
    if (!copy.open())
        return copyFailed();
    // The file goes over in pieces of 1 MiB: 2.5 MiB takes reads of 1048576, 1048576 and 524288
    // bytes. xRead answers a short read with an error code, so a file that shrinks meanwhile fails
    // the copy.
    constexpr sqlite3_int64 Chunk = 1 << 20;
    QByteArray buffer;
    for (sqlite3_int64 offset = 0; offset < size; offset += Chunk) {
        const int amount = int(std::min(Chunk, size - offset));
        buffer.resize(amount);
        if (file->pMethods->xRead(file, buffer.data(), amount, offset) != SQLITE_OK)
            return fail(QStringLiteral("чтение прервано"));
        if (copy.device().write(buffer) != amount) {
            copy.commit();
            return copyFailed();
        }
    }
    return copy.commit() || copyFailed();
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
    // Success clears the old reason, so after a later plain close() database() falls back to its
    // general message.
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
    // The old connection goes first, even when the new path then proves unusable: m_name must be
    // free for addDatabase, and no later read may land in the previous file.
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
    // SQLite would open a named pipe there and wait forever, or play back another file's journal.
    if (const QString journal = SideFiles::journalProblem(path); !journal.isEmpty())
        throw StoreError(journal);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // A URI with mode=ro or mode=rw makes SQLite refuse to create a missing file,
    // so a file removed after the check above is reported, not silently recreated.
    QString uri = SqliteUri::fromAbsolutePath(QDir::fromNativeSeparators(info.absoluteFilePath()));
    uri += m_access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (m_access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        // removeDatabase needs every QSqlDatabase copy gone, so the error is copied out and db is
        // reset before the name is removed.
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw StoreError(SqliteReasons::of(error, path),
                         SqliteReasons::isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failure);
    }
    distrustFile(db);
}

void DbConnection::distrustFile(QSqlDatabase& db)
{
    QString failure;
    QSqlError error;
    sqlite3* handle = handleOf(db);
    if (!handle) {
        failure = SqliteReasons::of(SQLITE_CANTOPEN, QStringLiteral("no SQLite handle"), databasePath());
    } else {
        startStatement();
        sqlite3_progress_handler(handle, StepsPerCall, stopRunawayStatement, &m_stepsLeft);
        // Views and triggers of the file could otherwise call functions with side effects.
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA trusted_schema = OFF"))) {
            error = pragma.lastError();
            failure = SqliteReasons::of(error, databasePath());
        }
    }
    if (failure.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    throw StoreError(failure,
                     SqliteReasons::isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failure);
}

void DbConnection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            // The inner block destroys this copy before removeDatabase, which would otherwise warn
            // that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool DbConnection::isOpen() const
{
    // The false argument keeps Qt from reopening a closed connection by itself, which would bypass
    // the checks and limits of connectFile().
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
