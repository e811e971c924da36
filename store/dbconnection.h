#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A named SQLite connection configured by a parameter list ("DriverID=SQLite",
// "Database=<path>"). Unlike a plain SQLite open it never creates a file: a missing
// path is an error, and an empty path connects nothing. A file comes from anywhere, so the
// connection trusts nothing in its schema (trusted_schema off) and stops any statement that
// runs past a fixed number of steps, so that no file can hang the window.
class DbConnection
{
public:
    enum class Access { ReadOnly, ReadWrite };

    DbConnection(const QString& name, Access access, int fetchLimit);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Takes effect at the next open.
    void setAccess(Access access) { m_access = access; }
    Access access() const { return m_access; }

    void setParams(const QStringList& params);
    QStringList params() const { return m_params; }
    QString databasePath() const;

    void open();
    // Sets the parameters for the SQLite file at path and opens it.
    void openFile(const QString& path);
    void close();
    // Closes the connection and keeps the reason, which every later use reports.
    void markUnavailable(const QString& reason);
    bool isOpen() const;

    int fetchLimit() const { return m_fetchLimit; }
    QSqlDatabase database() const;

    // How long a statement waits for a lock held by another program before it fails; at once
    // for an open connection too.
    void setBusyTimeoutMs(int ms);
    int busyTimeoutMs() const { return m_busyTimeoutMs; }
    static constexpr int DefaultBusyTimeoutMs = 3000;

    // Every statement may run this many steps of SQLite's virtual machine before it is
    // stopped: about a quarter of a second, where the program's own statements take a few
    // thousand steps on any file it writes.
    static constexpr qint64 StatementStepLimit = 20'000'000;
    // Gives the statement about to run its full allowance of steps.
    void startStatement() { m_stepsLeft = StatementStepLimit; }

    static QString uniqueName(const QString& role);

    // Copies the connected file byte for byte to the new file destination (as Files::copyNew
    // makes it: under a temporary name, owner-only, never over anything), reading it through
    // the connection's own handle: opening the file anew and closing it would drop every lock
    // this process holds on it (POSIX locks belong to the process, not to the handle), and
    // another program could then write into a transaction under way. False when the copy could
    // not be made, with what went wrong in words and without advice (FileReasons::causeOf): the
    // caller says what to do. Nothing is then left at destination.
    bool copyFileTo(const QString& destination, QString* cause = nullptr);

    // Whether some connection, in this process or another, holds the SQLite file at path for
    // writing right now (a write transaction under way). Its journal is then a live one, not
    // what a crash left: SQLite itself calls a journal hot only when no writer holds the file.
    static bool writerHolds(const QString& path);

private:
    void connectFile();
    void distrustFile(QSqlDatabase& db);

    QString m_name;
    Access m_access;
    int m_fetchLimit;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    // Counted down by SQLite's progress handler while a statement runs.
    qint64 m_stepsLeft = StatementStepLimit;
    QStringList m_params;
    QString m_unavailable;
};
