#include "assessmentfilelock.h"

#include "fileidentity.h"
#include "outputfile.h"
#include "plainfile.h"
#include "processalive.h"
#include "sidefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <utility>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

const QByteArray Heading = QByteArrayLiteral("Talvenor");
// A lock file is a few lines; anything larger is not ours.
constexpr qint64 MaxLockSize = 4096;

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString currentUser()
{
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifndef Q_OS_WIN
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return QStringLiteral("?");
}

bool sameOwner(const AssessmentFileLock::Owner& a, const AssessmentFileLock::Owner& b)
{
    return a.machine == b.machine && a.processId == b.processId && a.since == b.since;
}

QByteArray lockText(const AssessmentFileLock::Owner& owner)
{
    return Heading + "\nuser=" + oneLine(owner.user).toUtf8() +
           "\nmachine=" + oneLine(owner.machine).toUtf8() + "\npid=" + QByteArray::number(owner.processId) +
           "\nsince=" + owner.since.toString(Qt::ISODateWithMs).toUtf8() + "\nfile=" + owner.file + '\n';
}

QByteArray identityOf(const QString& filePath)
{
    return FileIdentity::of(filePath).key().toHex();
}

// A live lock of another process, nullopt for none, a stale one or this process's own.
std::optional<AssessmentFileLock::Owner> liveOther(const std::optional<AssessmentFileLock::Owner>& owner)
{
    if (!owner)
        return std::nullopt;
    if (owner->machine == QSysInfo::machineHostName()) {
        // On this machine the lock can be checked: a process that is gone left a stale lock, and
        // this process's own lock (the same file opened again) is no other window's.
        if (owner->processId == QCoreApplication::applicationPid() ||
            !Files::processIsAlive(owner->processId))
            return std::nullopt;
    }
    return owner;
}

// No folder holds this many locks of its own files.
constexpr int MaxLocksLookedAt = 256;

} // namespace

QString AssessmentFileLock::Owner::describe() const
{
    return QStringLiteral("%1 на компьютере %2").arg(user, machine);
}

AssessmentFileLock::~AssessmentFileLock()
{
    release();
}

AssessmentFileLock::AssessmentFileLock(AssessmentFileLock&& other) noexcept
    : m_lockPath(std::exchange(other.m_lockPath, QString())), m_owner(std::move(other.m_owner))
{
}

AssessmentFileLock& AssessmentFileLock::operator=(AssessmentFileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_lockPath = std::exchange(other.m_lockPath, QString());
        m_owner = std::move(other.m_owner);
    }
    return *this;
}

QString AssessmentFileLock::lockPathOf(const QString& filePath)
{
    // Beside the file itself: a window that opened it through a symbolic link and one that
    // opened the real path must find the same lock.
    const QString resolved = QFileInfo(filePath).canonicalFilePath();
    const QFileInfo info(resolved.isEmpty() ? filePath : resolved);
    return info.dir().filePath(QStringLiteral(".~lock.%1#").arg(info.fileName()));
}

AssessmentFileLock::Owner AssessmentFileLock::thisProcess()
{
    Owner owner;
    owner.user = currentUser();
    owner.machine = QSysInfo::machineHostName();
    owner.processId = QCoreApplication::applicationPid();
    // Whole milliseconds, so that the time read back from the file compares equal.
    owner.since = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
    return owner;
}

std::optional<AssessmentFileLock::Owner> AssessmentFileLock::readOwner(const QString& lockPath)
{
    // Not followed through a link, never waited on, and never read past what a lock holds.
    const std::optional<QByteArray> text = Files::readRegular(lockPath, MaxLockSize + 1);
    if (!text || text->size() > MaxLockSize)
        return std::nullopt;
    const QList<QByteArray> lines = text->split('\n');
    if (lines.isEmpty() || lines.first() != Heading)
        return std::nullopt;
    Owner owner;
    for (const QByteArray& line : lines) {
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "user")
            owner.user = value;
        else if (key == "machine")
            owner.machine = value;
        else if (key == "pid")
            owner.processId = value.toLongLong();
        else if (key == "since")
            owner.since = QDateTime::fromString(value, Qt::ISODateWithMs);
        else if (key == "file")
            owner.file = line.mid(equals + 1);
    }
    if (owner.machine.isEmpty() || owner.processId <= 0 || !owner.since.isValid())
        return std::nullopt;
    return owner;
}

std::optional<AssessmentFileLock::Owner> AssessmentFileLock::otherOwnerOf(const QString& filePath)
{
    const QString lockPath = lockPathOf(filePath);
    if (const std::optional<Owner> owner = liveOther(readOwner(lockPath)))
        return owner;
    // The same file under another name in its folder (a hard link) is marked beside that name.
    const QByteArray identity = identityOf(filePath);
    if (identity.isEmpty())
        return std::nullopt;
    const QDir folder = QFileInfo(lockPath).dir();
    const QStringList locks = folder.entryList({QStringLiteral(".~lock.*#")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (qsizetype i = 0; i < locks.size() && i < MaxLocksLookedAt; ++i) {
        const QString other = folder.filePath(locks.at(i));
        if (other == lockPath)
            continue;
        const std::optional<Owner> owner = readOwner(other);
        if (owner && owner->file == identity)
            if (const std::optional<Owner> live = liveOther(owner))
                return live;
    }
    return std::nullopt;
}

bool AssessmentFileLock::acquire(const QString& filePath, QString* reason)
{
    release();
    const QString lockPath = lockPathOf(filePath);
    Owner owner = thisProcess();
    owner.file = identityOf(filePath);
    // Whatever lies there was either stale or the assessor chose to open the file anyway.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile::remove(lockPath);
        if (Files::createNew(lockPath, lockText(owner), reason)) {
            m_lockPath = lockPath;
            m_owner = owner;
            return true;
        }
    }
    return false;
}

void AssessmentFileLock::release()
{
    if (m_lockPath.isEmpty())
        return;
    const std::optional<Owner> found = readOwner(m_lockPath);
    if (found && sameOwner(*found, m_owner))
        QFile::remove(m_lockPath);
    m_lockPath.clear();
}
