#include "folderlock.h"

#include <QDir>
#include <QFileInfo>

FolderLock::FolderLock(const QStringList& folders)
{
    QStringList ordered;
    for (const QString& folder : folders)
        ordered << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    ordered.sort();
    ordered.removeDuplicates();
    for (const QString& folder : std::as_const(ordered)) {
        auto lock = std::make_unique<QLockFile>(lockPathIn(folder));
        // Stale only when its process is gone: a long run is no reason to take its folder.
        lock->setStaleLockTime(0);
        if (lock->lock())
            m_locks.push_back(std::move(lock));
    }
}

FolderLock::~FolderLock()
{
    // Released in the reverse order of taking.
    while (!m_locks.empty())
        m_locks.pop_back();
}

QString FolderLock::lockPathIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".~lock.talvenor-run#"));
}
