#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Folders held by one run of the program while it writes its outputs there: a second run into
// the same folder waits until the first is done, so that the names one run planned are never
// taken by the other's files midway. The mark is a small file in the folder (owner-only) naming
// the run: its process, user and machine and since when.
//
// A mark that names no run (empty, unreadable as one, left by a run killed while making it) and
// one of a process of this machine that is gone are stale and taken over. A run of another
// machine cannot be asked: it is waited for, as a live one here is, but never past a bound, and
// the line that says whom the run waits for comes at once. Something else under the mark's name
// (a folder, a link, a named pipe or a device) is never opened nor removed: the folder is not
// held, with the reason.
class FolderLock
{
public:
    // How long a run waits for another before it gives up on the folder.
    static constexpr int DefaultWaitMs = 120'000;

    // Locks every folder given, in one order for every run (so two runs never wait for each
    // other crosswise). waiting, when given, is told once per folder whom the run waits for. A
    // folder whose mark cannot be written (no right to write there) is not held and no problem:
    // the writes into it will say why they fail.
    explicit FolderLock(const QStringList& folders, const std::function<void(const QString&)>& waiting = {},
                        int waitMs = DefaultWaitMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Why a folder could not be held (another run past the wait, something else under the
    // mark's name), in a sentence naming it; empty when every folder is held or left to the
    // writes. Folders after the first that failed are not tried.
    QString problem() const { return m_problem; }

    // The lock file a run leaves in folder while it writes there.
    static QString lockPathIn(const QString& folder);

private:
    // Takes the mark of one folder; false with m_problem set when it cannot be had.
    bool hold(const QString& folder, const std::function<void(const QString&)>& waiting, int waitMs);

    QStringList m_held; // the marks this run made
    QByteArray m_text;  // what its marks say
    QString m_problem;
};
