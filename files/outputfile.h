#pragma once

#include "nativefile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

// One file the program writes, every kind of it: it appears whole or not at all, readable and
// writable by its owner only on POSIX systems (0600, whatever the umask), its data on the disk
// before it is reported as written, on every system.
//
// Replace writes under a temporary name in the same folder and renames it over the name, so a
// failure leaves an earlier file as it was; a symbolic link at the name is replaced by the new
// file, never written through, and a dangling one never creates its target. It never replaces
// a folder, a read-only file, a device or pipe, one of the files given to keep (the action's
// inputs) nor any SQLite database (an assessment file or the program's data), compared by
// identity, so another spelling or a hard link changes nothing.
//
// CreateNew makes a new file and fails when anything has the name, a link included. It too is
// written under a temporary name and only then given its own, which it takes only where nothing
// has it: a run cut off midway never leaves an empty or partial file under the name.
class OutputFile
{
public:
    enum class Mode { Replace, CreateNew };

    OutputFile(const QString& path, Mode mode, const QStringList& keep = {});
    // An uncommitted file is removed: a failed write leaves nothing behind.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with the reason (when given) in a Russian sentence naming the file or folder,
    // when the file cannot be written there.
    bool open(QString* reason = nullptr);
    // Where the data goes between open() and commit(); writes straight through, unbuffered.
    QIODevice& device();
    // Puts the data on the disk and the file under its name. False with the reason when
    // anything failed; nothing new is then left.
    bool commit(QString* reason = nullptr);
    // Why the last write to device() failed, in a sentence; empty when none did.
    QString writeFailure() const;
    // What the last open() or commit() that failed ran into, for a sentence of the caller's
    // own (FileReasons::causeOf); Fault::None when none did.
    NativeFile::Result lastFault() const;
    // Drops what was written.
    void discard();

    QString path() const { return m_path; }

private:
    bool refuseReplacing(QString* reason) const;

    QString m_path;
    QString m_writtenPath; // the temporary name when replacing
    Mode m_mode;
    QStringList m_keep;
    std::unique_ptr<NativeFile::Device> m_device;
    NativeFile::Result m_lastFault;
};

namespace Files {

// Writes bytes to path as OutputFile::Replace does; false with the reason when it could not.
bool replace(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
             const QStringList& keep = {});
// Creates path with bytes as OutputFile::CreateNew does.
bool createNew(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// Copies source to a new file destination in the same way, byte for byte.
bool copyNew(const QString& source, const QString& destination, QString* reason = nullptr);

} // namespace Files
