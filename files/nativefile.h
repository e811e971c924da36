#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

// What the operating system is asked for when the program writes a file, for POSIX systems and
// Windows alike: a new file created exclusively and owner-only without following a link, its
// data put on the disk, and a rename that replaces the name itself (a link at the name is
// replaced, never written through). Each failure comes back as a kind the caller can put into
// words, with the system's own words beside it.
namespace NativeFile {

enum class Fault {
    None,
    Exists,      // something already has the name
    NoFolder,    // the folder is not there
    NoRight,     // the folder or the name refuses writing
    NoSpace,     // the disk (or the user's quota) is full
    NameTooLong, // the name or the path is longer than the file system takes
    IsFolder,    // a folder has the name
    Other,
};

struct Result
{
    Fault fault = Fault::None;
    QString words; // the system's own words, empty on success

    bool ok() const { return fault == Fault::None; }
};

// An open file written straight through to the system, which remembers why a write failed.
class Device : public QIODevice
{
public:
    ~Device() override;
    // Why the last write failed; ok() when none did.
    Result writeFault() const { return m_writeFault; }
    // Puts the written data on the disk and closes the file.
    Result finish();

private:
    friend Result createExclusive(const QString& path, std::unique_ptr<Device>& device);
    Device() = default;
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;
    void discard();

#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
    Result m_writeFault;
};

// Creates path, failing when anything (a dangling link included) has the name; readable and
// writable by the owner only on POSIX systems, whatever the umask.
Result createExclusive(const QString& path, std::unique_ptr<Device>& device);
// Renames from to to, replacing the entry at to (a file, or a link itself) in one step.
Result replaceName(const QString& from, const QString& to);
// Gives the file at from the name to, in one step, failing with Exists when anything (a
// dangling link included) has that name already: nothing is ever replaced, and no one sees the
// file at to before it is whole.
Result publishNew(const QString& from, const QString& to);
// Asks the system to keep the folder's list of names on the disk (where it can be asked).
void syncFolder(const QString& folder);

} // namespace NativeFile
