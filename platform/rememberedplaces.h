#pragma once

#include <QString>
#include <QStringList>

// What the file commands remember between runs, in the user's settings: the folder a file
// was last chosen in, and the assessment files used most recently.
class RememberedPlaces
{
public:
    static constexpr int RecentFileCount = 5;

    // The folder of the last chosen file; empty when none was chosen or it is gone.
    QString lastFolder() const;
    void rememberFolderOf(const QString& filePath);

    // Most recent first, at most RecentFileCount, each file once.
    QStringList recentFiles() const;
    // Puts the file first (taking it out of its old place) and remembers its folder.
    void rememberFile(const QString& filePath);
    void forgetFile(const QString& filePath);

private:
    void storeRecentFiles(const QStringList& files);
};
