/*
 * Chooses the folder a save dialog starts in, from a single setting that remember() writes and
 * proposed() reads.
 */
#include "documentfolder.h"

#include "platform.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder last chosen, or empty for "beside the assessment file".
const QString FolderKey = QStringLiteral("documents/folder");

QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

} // namespace

DocumentFolder::DocumentFolder(Platform& platform) : m_platformLayer(platform)
{
}

QString DocumentFolder::proposed(const QString& assessmentFile) const
{
    const QString remembered = m_platformLayer.setting(FolderKey);
    // A remembered folder that no longer exists is passed over, but the setting stays.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return folderOf(assessmentFile);
}

void DocumentFolder::remember(const QString& savedFile, const QString& assessmentFile)
{
    const QString chosen = folderOf(savedFile);
    // Compared as QDir, so that two spellings of one existing folder count as the same.
    const bool besideAssessment = QDir(chosen) == QDir(folderOf(assessmentFile));
    m_platformLayer.setSetting(FolderKey, besideAssessment ? QString() : chosen);
}
