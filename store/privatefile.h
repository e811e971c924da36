#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Files the program writes hold a child's name, birth date and development: on POSIX systems
// they are readable and writable by their owner only (0600), whatever the umask. On Windows
// the user's own folders already keep other users out, and nothing is changed.
namespace PrivateFile {

// The permissions every file the program writes gets.
QFileDevice::Permissions permissions();

// Restricts an open file to its owner; for a QSaveFile, call it before commit() so that the
// file never appears under its name with wider rights.
bool restrict(QFileDevice& file);

// Creates path with bytes, never replacing an existing file, owner-only from the start and
// flushed to the disk. On failure nothing is left at path and reason (when given) says why,
// in a Russian sentence naming the file or folder.
bool writeNew(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Copies source to a new file destination in the same way, byte for byte.
bool copyNew(const QString& source, const QString& destination, QString* reason = nullptr);

} // namespace PrivateFile
