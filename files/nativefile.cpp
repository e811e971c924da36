#include "nativefile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace NativeFile {

namespace {

#ifdef Q_OS_WIN

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

Result fromLastError()
{
    const DWORD code = ::GetLastError();
    const QString words = qt_error_string(int(code));
    switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return {Fault::Exists, words};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return {Fault::NoFolder, words};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
        return {Fault::NoRight, words};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {Fault::NoSpace, words};
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return {Fault::NameTooLong, words};
    default:
        return {Fault::Other, words};
    }
}

#else

Result fromErrno(int code)
{
    const QString words = qt_error_string(code);
    switch (code) {
    case EEXIST:
        return {Fault::Exists, words};
    case ENOENT:
    case ENOTDIR:
        return {Fault::NoFolder, words};
    case EACCES:
    case EPERM:
    case EROFS:
        return {Fault::NoRight, words};
    case ENOSPC:
    case EDQUOT:
        return {Fault::NoSpace, words};
    case ENAMETOOLONG:
        return {Fault::NameTooLong, words};
    case EISDIR:
        return {Fault::IsFolder, words};
    default:
        return {Fault::Other, words};
    }
}

#endif

} // namespace

Device::~Device()
{
    discard();
}

void Device::discard()
{
#ifdef Q_OS_WIN
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
#else
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
#endif
    if (isOpen())
        close();
}

qint64 Device::writeData(const char* data, qint64 size)
{
    if (!m_writeFault.ok())
        return -1;
    qint64 done = 0;
    while (done < size) {
        // Large chunks, each well within what one call takes on every system.
        const qint64 chunk = std::min<qint64>(size - done, qint64(1) << 30);
#ifdef Q_OS_WIN
        DWORD written = 0;
        if (!::WriteFile(m_handle, data + done, DWORD(chunk), &written, nullptr)) {
            m_writeFault = fromLastError();
            setErrorString(m_writeFault.words);
            return -1;
        }
#else
        const ssize_t written = ::write(m_descriptor, data + done, size_t(chunk));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error is a full disk as well.
        if (written <= 0) {
            m_writeFault = fromErrno(written < 0 ? errno : ENOSPC);
            setErrorString(m_writeFault.words);
            return -1;
        }
#endif
        done += qint64(written);
    }
    return done;
}

Result Device::finish()
{
    Result result = m_writeFault;
#ifdef Q_OS_WIN
    if (result.ok() && !::FlushFileBuffers(m_handle))
        result = fromLastError();
    if (!::CloseHandle(m_handle) && result.ok())
        result = fromLastError();
    m_handle = nullptr;
#else
    if (result.ok()) {
        int synced;
        do {
            synced = ::fsync(m_descriptor);
        } while (synced != 0 && errno == EINTR);
        if (synced != 0)
            result = fromErrno(errno);
    }
    // Some file systems report a full disk or a lost connection only when the file is closed.
    if (::close(m_descriptor) != 0 && result.ok() && errno != EINTR)
        result = fromErrno(errno);
    m_descriptor = -1;
#endif
    close();
    return result;
}

Result createExclusive(const QString& path, std::unique_ptr<Device>& device)
{
    std::unique_ptr<Device> opened(new Device);
#ifdef Q_OS_WIN
    // CREATE_NEW fails on any existing name, a link included, so nothing behind it is opened.
    const HANDLE handle = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fromLastError();
    opened->m_handle = handle;
#else
    // O_EXCL with O_CREAT fails on a link, a dangling one included: its target is never made.
    int descriptor;
    do {
        descriptor = ::open(QFile::encodeName(path).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return fromErrno(errno);
    opened->m_descriptor = descriptor;
    // The umask can only take rights away; this makes the mode exact on every system.
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        const Result failure = fromErrno(errno);
        opened->discard();
        ::unlink(QFile::encodeName(path).constData());
        return failure;
    }
#endif
    opened->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    device = std::move(opened);
    return {};
}

Result replaceName(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    if (!::MoveFileExW(native(from).c_str(), native(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fromLastError();
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fromErrno(errno);
#endif
    return {};
}

Result publishNew(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING an existing name makes the move fail.
    if (!::MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return fromLastError();
    return {};
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // A second name for the finished file, made only where nothing has the name, then the
    // temporary name taken away.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return {};
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS && linkError != EMLINK)
        return fromErrno(linkError);
    // A file system without hard links (a memory card, some shares): the name is looked at
    // first, so only a writer racing for the very same name could be overtaken.
    struct stat entry;
    if (::lstat(target.constData(), &entry) == 0)
        return fromErrno(EEXIST);
    if (::rename(source.constData(), target.constData()) != 0)
        return fromErrno(errno);
    return {};
#endif
}

void syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    // MOVEFILE_WRITE_THROUGH has put the rename on the disk already.
    Q_UNUSED(folder);
#else
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
#endif
}

} // namespace NativeFile
