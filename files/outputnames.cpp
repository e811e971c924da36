#include "outputnames.h"

#include "fileidentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Names are compared without regard to case, as Windows and macOS file systems do, so that
// "Иванов.tlv" and "иванов.tlv" never share one image there.
QString nameKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toCaseFolded();
}

} // namespace

QStringList reportOutputPaths(const QStringList& inputs, const QString& outputDir, const QString& extension)
{
    // An input is never a possible output: an assessment file named like an image must stay
    // as it is, and so must one whose other name (a link, a hard link) is the image's.
    QSet<QString> taken;
    QSet<QByteArray> inputFiles;
    for (const QString& input : inputs) {
        taken.insert(nameKey(input));
        inputFiles.insert(FileIdentity::of(input).key());
    }
    inputFiles.remove(QByteArray());
    const auto isTaken = [&](const QString& path) {
        return taken.contains(nameKey(path)) || inputFiles.contains(FileIdentity::of(path).key());
    };

    QStringList paths;
    paths.reserve(inputs.size());
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        const QDir dir(outputDir.isEmpty() ? info.absolutePath() : outputDir);
        const QString base = info.completeBaseName();
        QString path = dir.filePath(base + QLatin1Char('.') + extension);
        for (int copy = 2; isTaken(path); ++copy)
            path = dir.filePath(QStringLiteral("%1 (%2).%3").arg(base, QString::number(copy), extension));
        taken.insert(nameKey(path));
        paths.append(path);
    }
    return paths;
}
