#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// What the window remembers between runs, in the user's settings: the folder a file was last
// chosen in, the assessment files used most recently, and where the question screen stood.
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

    // The question screen's window when the program last closed on it: the position of its
    // frame and its size without the frame; an invalid rectangle when none is remembered.
    QRect questionWindow() const;
    void rememberQuestionWindow(const QRect& place);

private:
    void storeRecentFiles(const QStringList& files);
};
