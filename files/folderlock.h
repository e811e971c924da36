#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Folders held by one run of the program while it writes its outputs there: a second run into
// the same folder waits until the first is done, so that the names one run planned are never
// taken by the other's files midway. A run that ended without a word (killed, crashed) leaves a
// lock that the next run recognises by its process and takes over.
class FolderLock
{
public:
    // Locks every folder given, in one order for every run (so two runs never wait for each
    // other crosswise). A folder whose lock cannot be written (no right to write there) is not
    // held: the writes into it will say why they fail.
    explicit FolderLock(const QStringList& folders);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The lock file a run leaves in folder while it writes there.
    static QString lockPathIn(const QString& folder);

private:
    std::vector<std::unique_ptr<QLockFile>> m_locks;
};
