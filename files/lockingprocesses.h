#pragma once

#include <QList>
#include <QString>

namespace Files {

// A process of this machine that holds a lock on a file: SQLite locks a database so while it
// reads or writes it.
struct LockingProcess
{
    qint64 pid = 0;
    // The program's name as the system knows it ("sqlite3"); empty when it cannot be read.
    QString name;
};

// The processes other than this one that hold a lock on the file at path right now, by the
// file's identity (any name of it finds them). Empty when there are none, and where the system
// does not tell (a system without /proc/locks, a file on another machine's disk).
QList<LockingProcess> processesLocking(const QString& path);

} // namespace Files
