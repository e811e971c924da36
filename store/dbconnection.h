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

    void setParams(const QStringList& params);
    QStringList params() const { return m_params; }
    QString databasePath() const;

    void open();
    void close();
    // Closes the connection and keeps the reason, which every later use reports.
    void markUnavailable(const QString& reason);
    bool isOpen() const;

    int fetchLimit() const { return m_fetchLimit; }
    QSqlDatabase database() const;

    // How long a statement waits for a lock held by another program before it fails.
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    static constexpr int DefaultBusyTimeoutMs = 3000;

    // Every statement may run this many virtual machine steps (some hundred million, well
    // under a second; the program's own statements take thousands) before it is stopped.
    void setStatementStepLimit(qint64 steps) { m_stepLimit = steps; }
    static constexpr qint64 DefaultStatementStepLimit = 200'000'000;
    // Gives the statement about to run its full allowance of steps.
    void startStatement() { m_stepsLeft = m_stepLimit; }

    static QString uniqueName(const QString& role);

private:
    void connectFile();
    void distrustFile(QSqlDatabase& db);

    QString m_name;
    Access m_access;
    int m_fetchLimit;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    qint64 m_stepLimit = DefaultStatementStepLimit;
    // Counted down by SQLite's progress handler while a statement runs.
    qint64 m_stepsLeft = DefaultStatementStepLimit;
    QStringList m_params;
    QString m_unavailable;
};
