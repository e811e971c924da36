#pragma once

#include "testdb.h"

#include <QString>
#include <QStringList>

#include <memory>

// Another program holding an SQLite file: a transaction begun on a connection of its own
// ("BEGIN EXCLUSIVE" keeps every reader out; "BEGIN IMMEDIATE" with a pending write keeps
// writers out), rolled back when the holder goes or is released.
class LockHolder
{
public:
    explicit LockHolder(const QString& path, const QString& begin = QStringLiteral("BEGIN EXCLUSIVE"),
                        const QStringList& pendingWrites = {});
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    std::unique_ptr<TestDb::Connection> m_connection;
    bool m_held = false;
};
