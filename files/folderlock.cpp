#include "folderlock.h"

#include "outputfile.h"
#include "plainfile.h"
#include "processalive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <optional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {

const QByteArray Heading = QByteArrayLiteral("Talvenor run");
// A mark is a few lines; anything longer names no run.
constexpr qint64 MaxMarkSize = 4096;
constexpr int PollMs = 100;

struct Run
{
    qint64 pid = 0;
    QString machine;
    QString user;
};

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString currentUser()
{
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("?");
}

// What lies under the mark's name: nothing, a regular file (its bytes), or something else.
enum class Entry { Missing, Regular, Other };

Entry readMark(const QString& path, QByteArray* bytes)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return Entry::Other;
    if (!info.exists())
        return Entry::Missing;
    if (!info.isFile())
        return Entry::Other;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        *bytes = file.read(MaxMarkSize + 1);
    return Entry::Regular;
#else
    // Never followed through a link, never waited on (a named pipe), never read past a mark.
    if (std::optional<QByteArray> text = Files::readRegular(path, MaxMarkSize + 1)) {
        *bytes = *text;
        return Entry::Regular;
    }
    struct stat entry;
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    // A regular file that cannot be read (another user's mark) still names a run.
    return S_ISREG(entry.st_mode) ? Entry::Regular : Entry::Other;
#endif
}

// The run a mark names: ours ("Talvenor run", key=value lines) or an earlier build's (the pid,
// the program and the machine on three lines). nullopt when it names none.
std::optional<Run> runOf(const QByteArray& text)
{
    if (text.size() > MaxMarkSize)
        return std::nullopt;
    const QList<QByteArray> lines = text.split('\n');
    Run run;
    if (lines.first() == Heading) {
        for (const QByteArray& line : lines) {
            const int equals = line.indexOf('=');
            const QByteArray key = line.left(equals);
            const QString value = QString::fromUtf8(line.mid(equals + 1));
            if (key == "pid")
                run.pid = value.toLongLong();
            else if (key == "machine")
                run.machine = value;
            else if (key == "user")
                run.user = value;
        }
    } else if (lines.size() >= 3) {
        run.pid = lines.at(0).toLongLong();
        run.machine = QString::fromUtf8(lines.at(2));
    }
    if (run.pid <= 0 || run.machine.isEmpty())
        return std::nullopt;
    return run;
}

QString describe(const Run& run)
{
    QString who = QStringLiteral("процесс %1").arg(run.pid);
    if (!run.user.isEmpty())
        who += QStringLiteral(", пользователь %1").arg(run.user.left(80));
    return who + QStringLiteral(" на компьютере %1").arg(run.machine.left(80));
}

// Removes a stale mark unless another run replaced it meanwhile.
void removeIfStill(const QString& path, const QByteArray& seen)
{
    QByteArray now;
    if (readMark(path, &now) == Entry::Regular && now == seen)
        QFile::remove(path);
}

} // namespace

FolderLock::FolderLock(const QStringList& folders, const std::function<void(const QString&)>& waiting,
                       int waitMs)
{
    m_text = Heading + "\npid=" + QByteArray::number(QCoreApplication::applicationPid()) +
             "\nuser=" + currentUser().toUtf8().left(200) +
             "\nmachine=" + QSysInfo::machineHostName().toUtf8().left(200) +
             "\nsince=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    QStringList ordered;
    for (const QString& folder : folders)
        ordered << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    ordered.sort();
    ordered.removeDuplicates();
    for (const QString& folder : std::as_const(ordered)) {
        if (!hold(folder, waiting, waitMs))
            break;
    }
}

FolderLock::~FolderLock()
{
    // Released in the reverse order of taking, each only while it is still this run's.
    while (!m_held.isEmpty())
        removeIfStill(m_held.takeLast(), m_text);
}

QString FolderLock::lockPathIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".~lock.talvenor-run#"));
}

bool FolderLock::hold(const QString& folder, const std::function<void(const QString&)>& waiting, int waitMs)
{
    const QString path = lockPathIn(folder);
    const QDeadlineTimer deadline(waitMs);
    bool told = false;
    int unmade = 0;
    for (;;) {
        QString reason;
        if (Files::createNew(path, m_text, &reason)) {
            m_held.append(path);
            return true;
        }
        QByteArray text;
        const Entry entry = readMark(path, &text);
        if (entry == Entry::Missing) {
            // Nothing there, and still not made (the folder refuses writing, the disk is full):
            // the writes into the folder will say why. Tried again in case another run's mark
            // went away just then.
            if (++unmade > 3)
                return true;
        } else if (entry == Entry::Other) {
            m_problem =
                QStringLiteral("В папке «%1» под именем метки запуска «%2» лежит не файл (папка, ссылка "
                               "или особый файл), и программа его не трогает. Уберите «%2» и "
                               "повторите.")
                    .arg(shown(folder), shown(path));
            return false;
        } else {
            const std::optional<Run> run = runOf(text);
            const bool here = run && run->machine == QSysInfo::machineHostName();
            if (!run || (here && !Files::processIsAlive(run->pid))) {
                // A mark that names no run, or a run of this machine that is gone.
                removeIfStill(path, text);
                continue;
            }
            if (deadline.hasExpired()) {
                m_problem =
                    QStringLiteral("Папка «%1» занята другим запуском программы (%2) дольше %3 с; "
                                   "отчеты в неё не записаны. Если тот запуск уже закончился, удалите "
                                   "метку «%4» и повторите.")
                        .arg(shown(folder), describe(*run))
                        .arg(waitMs / 1000)
                        .arg(shown(path));
                return false;
            }
            if (!told && waiting) {
                waiting(
                    QStringLiteral("Папка «%1» занята другим запуском программы (%2): ожидание, не дольше "
                                   "%3 с.")
                        .arg(shown(folder), describe(*run))
                        .arg(waitMs / 1000));
                told = true;
            }
        }
        QThread::msleep(PollMs);
    }
}
