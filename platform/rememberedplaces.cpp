#include "rememberedplaces.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

const QString LastFolderKey = QStringLiteral("files/lastFolder");
const QString RecentFilesKey = QStringLiteral("files/recent");
const QString QuestionWindowKey = QStringLiteral("window/questionScreen");

// Named explicitly, so that tests and tools that are not the program read and write the same
// place (a test moves it with QSettings::setPath); the same Talvenor/Talvenor.ini the platform
// keeps its remembered values in.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Talvenor"),
                     QStringLiteral("Talvenor"));
}

QString normalised(const QString& path)
{
    return QDir::toNativeSeparators(
        QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath()));
}

bool samePath(const QString& a, const QString& b)
{
    // Windows and macOS file names ignore case; on Linux two such names are two files.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

QString RememberedPlaces::lastFolder() const
{
    const QString folder = userSettings().value(LastFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(QDir::fromNativeSeparators(folder)).isDir())
        return {};
    return folder;
}

void RememberedPlaces::rememberFolderOf(const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    const QString folder = QFileInfo(QDir::fromNativeSeparators(normalised(filePath))).absolutePath();
    userSettings().setValue(LastFolderKey, QDir::toNativeSeparators(folder));
}

QStringList RememberedPlaces::recentFiles() const
{
    QStringList files;
    for (const QString& stored : userSettings().value(RecentFilesKey).toStringList()) {
        if (stored.isEmpty())
            continue;
        const QString file = normalised(stored);
        // A hand-edited or older settings file may hold repeats or too many entries.
        const bool known = std::any_of(files.cbegin(), files.cend(),
                                       [&file](const QString& other) { return samePath(file, other); });
        if (!known && files.size() < RecentFileCount)
            files.append(file);
    }
    return files;
}

void RememberedPlaces::rememberFile(const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    const QString file = normalised(filePath);
    QStringList files = recentFiles();
    files.removeIf([&file](const QString& other) { return samePath(file, other); });
    files.prepend(file);
    storeRecentFiles(files.mid(0, RecentFileCount));
    rememberFolderOf(file);
}

void RememberedPlaces::forgetFile(const QString& filePath)
{
    const QString file = normalised(filePath);
    QStringList files = recentFiles();
    files.removeIf([&file](const QString& other) { return samePath(file, other); });
    storeRecentFiles(files);
}

QRect RememberedPlaces::questionWindow() const
{
    const QRect place = userSettings().value(QuestionWindowKey).toRect();
    // A hand-edited value of no size is no place.
    if (place.width() <= 0 || place.height() <= 0)
        return {};
    return place;
}

void RememberedPlaces::rememberQuestionWindow(const QRect& place)
{
    if (place.isValid())
        userSettings().setValue(QuestionWindowKey, place);
}

void RememberedPlaces::storeRecentFiles(const QStringList& files)
{
    userSettings().setValue(RecentFilesKey, files);
}
