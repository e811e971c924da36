/*
 * Looks at what lies under a path without opening it, and builds on that the refusal shown when a
 * name SQLite would use beside a database is taken by something other than a plain file.
 */
#include "sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace SideFiles {

Kind kindOf(const QString& path)
{
#ifdef Q_OS_UNIX
    // lstat and not stat: stat would follow a link to a plain file and report Regular for it.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        // A name too long to exist (a long file's "-journal") has nothing under it either.
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? Kind::Missing : Kind::Other;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
#else
    const QFileInfo info(path);
    // Asked before exists(), which follows a symbolic link: one whose target is gone would
    // otherwise count as Missing.
    if (info.isSymLink() || info.isJunction() || info.isShortcut())
        return Kind::Other;
    if (!info.exists())
        return Kind::Missing;
    return info.isFile() ? Kind::Regular : Kind::Other;
#endif
}

QString journalProblem(const QString& databasePath)
{
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        const QString journal = databasePath + suffix;
        if (kindOf(journal) != Kind::Other)
            continue;
        // The link is tested before the folder: isDir() follows it and would call a link to a
        // folder a folder.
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
