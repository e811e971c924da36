#pragma once

#include <QString>
#include <QTemporaryDir>

// A private copy of an SQLite file in WAL mode, with its -wal, in a temporary folder. SQLite
// gives every reader of such a file a -wal and a -shm file beside it, which only a writer
// removes again; a reader that must leave the folder as it was (or cannot write there) reads
// the copy instead. The copy goes with this object.
class WalSnapshot
{
public:
    // Whether the file's header says WAL mode; false for anything that is no SQLite file.
    static bool isWalFile(const QString& path);

    // Copies path and its -wal. Throws StoreError naming path when it cannot.
    explicit WalSnapshot(const QString& path);
    WalSnapshot(const WalSnapshot&) = delete;
    WalSnapshot& operator=(const WalSnapshot&) = delete;

    QString copyPath() const { return m_copyPath; }

private:
    QTemporaryDir m_folder;
    QString m_copyPath;
};
