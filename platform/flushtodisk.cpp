/*
 * Empties two layers of buffering in order: Qt's own buffer goes to the system first, then the
 * system's cached data goes to the disk. The second step works on the file's C descriptor, or on
 * Windows, where there is none, on its name.
 */
#include "flushtodisk.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <qt_windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Qt may keep a native handle without a C descriptor; a second handle on the same file flushes
// the same cached data.
bool flushByName(const QString& path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    // The sharing flags let this open succeed beside the handle Qt still holds for writing;
    // FlushFileBuffers itself needs write access.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(nativePath.utf16()), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
}
#endif

} // namespace

bool flushToDisk(QFile& file)
{
    if (!file.isOpen() || !file.flush())
        return false;
    const int descriptor = file.handle();
#ifdef Q_OS_WIN
    if (descriptor >= 0)
        return _commit(descriptor) == 0;
    return flushByName(file.fileName());
#else
    if (descriptor < 0)
        return false;
    int result;
    // A signal may interrupt fsync, so EINTR repeats the call; any other error ends the loop and
    // gives false.
    do {
        result = ::fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}
