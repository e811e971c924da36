/*
 * Builds an ordered list of possible places for a data file and picks the first that exists.
 */
#include "datalocation.h"

#include <QDir>
#include <QFileInfo>

QStringList dataFileCandidates(const QString& name, const QString& exeDir)
{
    const QDir executable(QDir::fromNativeSeparators(exeDir));
    // With exeDir "/opt/t/bin" these are "/opt/t/bin" and "/opt/t/share/talvenor".
    QStringList folders = {executable.absolutePath(),
                           QDir::cleanPath(executable.absoluteFilePath(QStringLiteral("../share/talvenor")))};
#ifdef TALVENOR_INSTALLED_DATA_DIR
    folders << QDir::cleanPath(QStringLiteral(TALVENOR_INSTALLED_DATA_DIR));
#endif
    // Keeps the first occurrence, so the search order holds.
    folders.removeDuplicates();
    QStringList candidates;
    for (const QString& folder : folders)
        candidates << QDir::toNativeSeparators(QDir(folder).filePath(name));
    return candidates;
}

QString findDataFile(const QString& name, const QString& exeDir)
{
    const QStringList candidates = dataFileCandidates(name, exeDir);
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // The list always holds the executable's folder, so first() is valid.
    return candidates.first();
}
