/*
 * Narrows the dropped data from URLs to one local path, returning an empty string at the first
 * check that fails.
 */
#include "droppedfile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString droppedAssessmentFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // isFile() turns away a folder whose name ends in .tlv.
    if (!path.endsWith(QStringLiteral(".tlv"), Qt::CaseInsensitive) || !QFileInfo(path).isFile())
        return {};
    return path;
}
