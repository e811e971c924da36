#include "sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SideFiles {

Kind kindOf(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        // A name too long to exist (a long file's "-journal") has nothing under it either.
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? Kind::Missing : Kind::Other;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || info.isShortcut())
        return Kind::Other;
    if (!info.exists())
        return Kind::Missing;
    return info.isFile() ? Kind::Regular : Kind::Other;
#endif
}

std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    // Not blocking: opening a named pipe would wait for a writer that never comes.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(maxBytes, qint64(info.st_size))));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
#else
    if (kindOf(path) != Kind::Regular)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(maxBytes);
#endif
}

QString journalProblem(const QString& databasePath)
{
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        const QString journal = databasePath + suffix;
        if (kindOf(journal) != Kind::Other)
            continue;
        return QStringLiteral("Рядом с файлом «%1» лежит «%2», но это не журнал записи, а %3. Программа не "
                              "открывает файл, пока он там лежит: уберите «%2» из папки и повторите.")
            .arg(QDir::toNativeSeparators(databasePath), QDir::toNativeSeparators(journal),
                 QFileInfo(journal).isSymLink() ? QStringLiteral("ссылка на другой файл")
                 : QFileInfo(journal).isDir()   ? QStringLiteral("папка")
                                              : QStringLiteral("особый файл (канал или устройство)"));
    }
    return {};
}

} // namespace SideFiles
