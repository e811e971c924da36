/*
 * Puts together two sources, the owner that AssessmentFileLock reports and the list of processes
 * locking the file, and words the most exact answer they allow. A process that matches the owner
 * comes first, then the first process listed, then the owner alone, then a general phrase.
 */
#include "heldfile.h"

#include "assessmentfilelock.h"
#include "lockingprocesses.h"

#include <QDir>
#include <QSysInfo>

namespace HeldFile {

QString whoHolds(const QString& path)
{
    const std::optional<AssessmentFileLock::Owner> window = AssessmentFileLock::otherOwnerOf(path);
    const QList<Files::LockingProcess> processes = Files::processesLocking(path);
    // The machine name is compared as well as the process number, since the same number can belong
    // to an unrelated process on another computer.
    for (const Files::LockingProcess& process : processes)
        if (window && window->processId == process.pid && window->machine == QSysInfo::machineHostName())
            return QStringLiteral("другое окно программы Талвенор, в котором файл открыл пользователь %1 "
                                  "(процесс %2)")
                .arg(window->user)
                .arg(process.pid);
    if (!processes.isEmpty()) {
        const Files::LockingProcess& process = processes.first();
        return process.name.isEmpty()
                   ? QStringLiteral("другая программа (процесс %1)").arg(process.pid)
                   : QStringLiteral("программа «%1» (процесс %2)").arg(process.name).arg(process.pid);
    }
    // Reached only when no locking process was listed, so the recorded owner is all there is to
    // name.
    if (window)
        return QStringLiteral("окно программы Талвенор, в котором файл открыл пользователь %1")
            .arg(window->describe());
    return QStringLiteral("другая программа (возможно, на другом компьютере, если файл лежит в общей "
                          "папке)");
}

QString busySentence(const QString& path)
{
    return QStringLiteral("Файл «%1» сейчас занят: его держит %2. Закройте там этот файл или дождитесь, "
                          "пока запись закончится, и повторите.")
        .arg(QDir::toNativeSeparators(path), whoHolds(path));
}

} // namespace HeldFile
