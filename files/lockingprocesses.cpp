#include "lockingprocesses.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace Files {

QList<LockingProcess> processesLocking(const QString& path)
{
    QList<LockingProcess> found;
#if defined(Q_OS_LINUX)
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return found;
    // The system's table of locks, one a line:
    // "1: POSIX  ADVISORY  WRITE 1234 fe:00:10953190 1073741824 1073741824";
    // a process waiting for a lock shows with "->" after the number and holds nothing yet.
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    const qint64 self = QCoreApplication::applicationPid();
    QSet<qint64> seen;
    // Read whole: the system gives the table no size. A few thousand locks at most on any
    // desktop; the bound keeps a strange table harmless.
    const QList<QByteArray> lines = table.read(16 << 20).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 6 || parts.at(1) == "->")
            continue;
        bool pidRead = false;
        const qint64 pid = parts.at(4).toLongLong(&pidRead);
        const QList<QByteArray> file = parts.at(5).split(':');
        if (!pidRead || pid <= 0 || pid == self || seen.contains(pid) || file.size() != 3)
            continue;
        bool majorRead = false;
        bool minorRead = false;
        bool inodeRead = false;
        const quint64 major = file.at(0).toULongLong(&majorRead, 16);
        const quint64 minor = file.at(1).toULongLong(&minorRead, 16);
        const quint64 inode = file.at(2).toULongLong(&inodeRead);
        if (!majorRead || !minorRead || !inodeRead || major != ::major(info.st_dev) ||
            minor != ::minor(info.st_dev) || inode != quint64(info.st_ino))
            continue;
        seen.insert(pid);
        LockingProcess process;
        process.pid = pid;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            process.name = QString::fromUtf8(comm.read(64)).trimmed();
        found.append(process);
    }
#else
    Q_UNUSED(path);
#endif
    return found;
}

} // namespace Files
