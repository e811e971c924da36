#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QMenuBar;
class RememberedPlaces;

// The window's menu bar: «Файл» with the recently used files, «Правка» (undo, redo, the rest of
// a field, find a skill), «Отчет», «Вид» and «Помощь». It only
// says which item was chosen; the window decides what each does. Every item carries an object
// name of its own, by which tests find it.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // places: the recently used files the «Файл» menu lists.
    MainMenu(QMenuBar* bar, const RememberedPlaces& places, QObject* parent);

    // Fills the recent-file items of the "Файл" menu from the remembered places.
    void ShowRecentFiles();
    // The commands that need an assessment file are enabled while one is open.
    void EnableFileCommands(bool fileOpen);
    // «Вид» → «Компактный список» checked or not, without asking for the change.
    void ShowCompactView(bool compact);
    // The commands of the rating view are enabled while it can take them (a file open and its
    // question screen shown); undo and redo besides while there is something to undo or redo.
    void EnableRatingCommands(bool questionScreen, bool canUndo, bool canRedo);

signals:
    void createRequested();
    void openRequested();
    // One of the recently used files.
    void recentFileRequested(const QString& path);
    void saveRequested();
    void saveReportRequested();
    void printReportRequested();
    void compareRequested();
    void assessorPostRequested();
    void exportRequested();
    // A child over the years: the next assessment, the history, the folder's assessments.
    void newAssessmentOfChildRequested();
    void historyOfChildRequested();
    void caseloadRequested();
    void exitRequested();
    void undoRequested();
    void redoRequested();
    // «Не используется» for the skills never rated of the field the assessor works in.
    void rateRestRequested();
    // The find line opened, and the next match found.
    void findRequested();
    void findNextRequested();
    void reportRequested();
    void ratingGuidanceRequested();
    // «Компактный список» checked (true) or unchecked.
    void compactViewToggled(bool compact);
    void ppiRequested();
    void aboutRequested();

private:
    const RememberedPlaces& m_places;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileRecentSeparator = nullptr;
    QVector<QAction*> mnuFileRecent; // RememberedPlaces::RecentFileCount items, shown when used
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileExport = nullptr;
    QAction* mnuFileSaveReport = nullptr;
    QAction* mnuFilePrintReport = nullptr;
    QAction* mnuFileCompare = nullptr;
    QAction* mnuReport = nullptr; // on the menu bar itself
    QAction* mnuViewCompact = nullptr;
    QAction* mnuFileNewOfChild = nullptr;
    QAction* mnuFileHistory = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuEditRateRest = nullptr;
    QAction* mnuEditFind = nullptr;
    QAction* mnuEditFindNext = nullptr;
};
