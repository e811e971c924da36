/*
 * Asks the system for the two numbers that tell one file from another and joins them into a byte
 * key, so paths are compared by what they lead to. The comparison in Files falls back to spelling
 * only when neither path yields a key. Nothing is cached, so each comparison queries the system
 * again.
 */
#include "fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_WIN
QByteArray keyOf(const QString& path, bool followLinks)
{
    // Without the backup flag CreateFileW refuses folders, which would then have no identity.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known)
        return {};
    // The high half is widened before the shift: high 1 and low 2 give 4294967298.
    return QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':' +
           QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}
#else
QByteArray keyOf(const QString& path, bool followLinks)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return {};
    // The colon keeps device 1, inode 23 ("1:23") apart from device 12, inode 3 ("12:3").
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
}
#endif

QString cleanSpelling(const QString& path)
{
    // Works on the text alone, so it serves names not yet on disk: "/a/./b/../c" becomes "/a/c".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

FileIdentity FileIdentity::of(const QString& path)
{
    FileIdentity identity;
    if (!path.isEmpty())
        identity.m_key = keyOf(path, true);
    return identity;
}

FileIdentity FileIdentity::ofEntry(const QString& path)
{
    FileIdentity identity;
    if (!path.isEmpty())
        identity.m_key = keyOf(path, false);
    return identity;
}

namespace Files {

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const FileIdentity identity = FileIdentity::of(a);
    // Once a has a key, a missing b compares unequal, since an empty identity equals nothing.
    if (!identity.isEmpty())
        return identity == FileIdentity::of(b);
    // Neither is there yet (or a cannot be reached): two spellings of one name are one file.
    return FileIdentity::of(b).isEmpty() && cleanSpelling(a) == cleanSpelling(b);
}

bool isOneOf(const QString& path, const QStringList& files)
{
    for (const QString& file : files) {
        if (sameFile(path, file))
            return true;
    }
    return false;
}

} // namespace Files
