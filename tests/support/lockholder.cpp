/*
 * Holds a lock on an SQLite file through a connection of its own. A failed open, begin or write
 * leaves held() false instead of throwing, so callers check it.
 */
#include "lockholder.h"

#include <QSqlQuery>

LockHolder::LockHolder(const QString& path, const QString& begin, const QStringList& pendingWrites)
{
    try {
        m_connection = std::make_unique<TestDb::Connection>(path);
        m_connection->exec(begin);
        for (const QString& write : pendingWrites)
            m_connection->exec(write);
        m_held = true;
    } catch (const std::runtime_error&) {
        m_held = false;
    }
}

LockHolder::~LockHolder()
{
    release();
}

void LockHolder::release()
{
    if (!m_connection)
        return;
    // Nothing to roll back when the transaction never began.
    QSqlQuery(m_connection->db()).exec(QStringLiteral("ROLLBACK"));
    // From here on another release, or the destructor, returns at once.
    m_connection.reset();
    m_held = false;
}
