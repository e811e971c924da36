#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which file a path leads to, whatever its spelling: the device and file number on POSIX
// systems, the volume and file index on Windows. Two names of one file (a symbolic link, a
// hard link, "./", another case on a file system that ignores it) have the same identity.
class FileIdentity
{
public:
    // The identity of the file at path, following links; empty when there is none.
    static FileIdentity of(const QString& path);
    // The identity of the entry at path itself: a link's own, not its target's.
    static FileIdentity ofEntry(const QString& path);

    bool isEmpty() const { return m_key.isEmpty(); }
    // The identity as bytes, for a set of them.
    QByteArray key() const { return m_key; }
    bool operator==(const FileIdentity& other) const { return !isEmpty() && m_key == other.m_key; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }

private:
    QByteArray m_key;
};

namespace Files {

// True when a and b are one file: the same path, or two names of one existing file.
bool sameFile(const QString& a, const QString& b);
// True when path is one of files, by identity (or by the same spelling while it does not exist).
bool isOneOf(const QString& path, const QStringList& files);

} // namespace Files
