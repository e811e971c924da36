#include "writablefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

bool isWritableFolder(const QString& folder)
{
    const QString path = QDir::fromNativeSeparators(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // Removed again when it goes out of scope.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".talvenor-XXXXXX")));
    return probe.open();
}
