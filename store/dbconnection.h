#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A named SQLite connection configured by a parameter list ("DriverID=SQLite",
// "Database=<path>"). Unlike a plain SQLite open it never creates a file: a missing
// path is an error, and an empty path connects nothing.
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
    void close();
    // Closes the connection and keeps the reason, which every later use reports.
    void markUnavailable(const QString& reason);
    bool isOpen() const;

    int fetchLimit() const { return m_fetchLimit; }
    QSqlDatabase database() const;

    // How long a statement waits for a lock held by another program before it fails.
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    static constexpr int DefaultBusyTimeoutMs = 3000;

    static QString uniqueName(const QString& role);

private:
    void connectFile();

    QString m_name;
    Access m_access;
    int m_fetchLimit;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    QStringList m_params;
    QString m_unavailable;
};
