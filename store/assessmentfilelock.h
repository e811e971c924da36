#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Marks an assessment file as in use by one window, as office programs do: a small lock file
// beside it (".~lock.<name>#") names the user, the machine, the process and since when. Two
// windows that write one file would overwrite each other's ratings and comments; the lock
// lets the second one say who has the file open. A lock whose process is gone (same machine,
// no such process) is stale and is taken over without a word.
class AssessmentFileLock
{
public:
    struct Owner
    {
        QString user;
        QString machine;
        qint64 processId = 0;
        QDateTime since;
        // Which file the lock is for, by identity (device and file number, hex): a second name
        // of the same file (a hard link) finds the lock made under the first.
        QByteArray file;

        // The user and machine in a few words, for a message: "ivanova на компьютере PC-12".
        QString describe() const;
    };

    AssessmentFileLock() = default;
    ~AssessmentFileLock();
    AssessmentFileLock(const AssessmentFileLock&) = delete;
    AssessmentFileLock& operator=(const AssessmentFileLock&) = delete;
    // The lock passes to another holder (the window's claim taken before it asks anything goes
    // to the file once it is open); the one moved from holds nothing.
    AssessmentFileLock(AssessmentFileLock&& other) noexcept;
    AssessmentFileLock& operator=(AssessmentFileLock&& other) noexcept;

    // The lock file that marks path as in use, beside the file a symbolic link leads to.
    static QString lockPathOf(const QString& filePath);
    // Who else has path open: the owner named by a live lock of another process, beside the
    // name given or beside another name of the same file in its folder (a hard link); nullopt
    // when there is none, when the lock is stale or unreadable, or when it is this process's own.
    static std::optional<Owner> otherOwnerOf(const QString& filePath);
    // The owner a lock file names; nullopt when there is none or it cannot be read.
    static std::optional<Owner> readOwner(const QString& lockPath);
    // Who this process is, now.
    static Owner thisProcess();

    // Marks path as in use by this process, replacing any lock found there (the caller has
    // asked whoever must be asked). The lock held before is released first. False when the lock
    // file cannot be written; reason (when given) then says why. Nothing about the assessment
    // file itself changes.
    bool acquire(const QString& filePath, QString* reason = nullptr);
    // Removes the lock file, if it is still ours: a second window that opened the file anyway
    // has written its own, which stays.
    void release();
    bool isHeld() const { return !m_lockPath.isEmpty(); }
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
    Owner m_owner;
};
