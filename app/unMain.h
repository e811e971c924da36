#pragma once

#include "platform.h"
#include "profiledatecheck.h"
#include "rememberedplaces.h"
#include "windowmessages.h"

#include <QMainWindow>
#include <QVector>

#include <memory>

class AssessmentController;
class DocumentCommands;
class FileChoiceScreen;
class ProfileScreen;
class QAction;
class QLabel;
class QMenu;
class QuestionScreen;
class TfrmAbout;

// The one working window: the menu and the switching between its three screens (file choice,
// profile, questions), which stand as panels of the client area. The assessment controller
// decides; the window shows what it signals and forwards what the assessor does.
class TfrmMain : public QMainWindow, public WindowMessages
{
    Q_OBJECT

public:
    explicit TfrmMain(Platform& platform, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Opens an existing assessment file as «Открыть существующую» does once the file is chosen
    // (the program started with a file uses it too): a file that cannot serve gets the refusal
    // box and the screen stays as it was. A relative path is taken from the working folder.
    // Returns whether the file is now open.
    bool OpenMatrixFile(const QString& path);
    // The desktop session is ending (commitDataRequest; on Windows the end-of-session message):
    // the comments typed on screen are stored without asking anything. False when one could
    // not be stored (said on standard error: no box can wait for an answer now).
    bool CommitData();
    // SIGTERM or SIGHUP: the comments typed on screen are stored, then the program ends normally.
    void TerminationRequested(int signalNumber);

    void ShowMessage(const QString& text, const QString& caption, Platform::Icon icon) override;
    bool AskToProceed(const QString& text, const QString& caption, const QString& acceptText) override;
    bool IsWaitingForAnswer() const override { return m_messageShowing; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Window steps.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void CenterMatrixChoice();
    // The layout rule: the client area wraps the visible panels with their margins. The
    // question screen starts at that size and can then be enlarged, maximised and, on a small
    // screen, made smaller; the other screens keep their size.
    void ApplyLayoutRule();
    // Centres the window on the available area of its screen, wholly on it: a question screen
    // larger than the area is made smaller first.
    void CenterOnDesktop();
    void ShowScreen(QWidget* panel);
    void HideScreen(QWidget* panel);
    QSize RoomOnScreen() const;
    // The menu bar and the status line above and below the client area.
    int BarsHeight() const;
    void AllowMaximise(bool allowed);
    void FitQuestionScreen();
    // Fills the recent-file items of the "Файл" menu from the remembered places.
    void ShowRecentFiles();
    // The title names the open file, and the commands that need one are enabled while one is
    // open.
    void ShowFileState();
    // The status line says that a change was stored just now.
    void ShowStored();
    void BuildMenu();

    // File commands and the profile.
    void CreateMatrix();
    void OpenMatrix();
    // The open command once a file is chosen: the file's check with its refusal box (nothing
    // switches then), or the switch to its profile. Returns whether the file is now open.
    bool OpenExistingMatrix(const QString& path);
    // Opens one of the recently used files of the "Файл" menu; a file that is gone is taken off
    // the list with a message.
    void OpenRecentMatrix(const QString& path);
    void SaveProfileAndStart();
    // Shows the profile screen of the file just opened or created, the question screen put away.
    void SwitchToProfile();
    // The file was closed under the screens: back to the file choice.
    void ShowNoFile();
    QString DialogFolder() const;
    Platform::FileDialogSettings DialogSettings(const QString& title, const QString& ext) const;

    // The report.
    // The folder Report.png goes to, ending in a separator: the executable's, or where that
    // cannot take files (an installed program), Talvenor/ in the user's documents, made when
    // missing.
    QString ReportFolder();
    void ResortInternalOutput();

    // Handlers.
    void btnCreateMatrixClick();
    void btnOpenMatrixClick();
    void btnNextToMainClick();
    void btnReportClick();
    void btnDebugClick();
    void mnuReportClick();
    // Stores the comments typed on screen at once and says so in the status line.
    void mnuFileSaveClick();
    void mnuFileExportClick();
    void mnuFileSaveReportClick();
    void mnuFilePrintReportClick();
    void mnuFileCompareClick();
    void mnuFileExitClick();
    void mnuFileRecentClick(int index);
    void mnuHelpGetPPIClick();
    void mnuHelpAboutClick();
    void ShowPPI();

    Platform& platform;
    // The last folder and the recent files, kept between runs.
    RememberedPlaces places;
    // The assessment: files, questions, ratings, drafts. A child of the window, found by tests
    // under its object name.
    AssessmentController* controller = nullptr;

    QWidget* client = nullptr;
    FileChoiceScreen* pnlMatrixChoice = nullptr;
    ProfileScreen* pnlProfile = nullptr;
    QuestionScreen* pnlMain = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileCreate = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileRecentSeparator = nullptr;
    QVector<QAction*> mnuFileRecent; // RememberedPlaces::RecentFileCount items, shown when used
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileExport = nullptr;
    QAction* mnuFileSaveReport = nullptr;
    QAction* mnuFilePrintReport = nullptr;
    QAction* mnuFileCompare = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuReport = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpGetPPI = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // «Сохранено в HH:mm» in the status line once a change went into the file.
    QLabel* lblStored = nullptr;
    TfrmAbout* frmAbout = nullptr;
    std::unique_ptr<DocumentCommands> documents;

    // Set once a close was refused because the comments on screen could not be stored.
    bool m_closeRefusedForComments = false;
    // Set while the question screen is visible: the window then has a size of its own that
    // later screen switches keep.
    bool m_questionScreenSized = false;
    // A message box is waiting for the assessor: nothing is stored behind it by the autosave.
    bool m_messageShowing = false;
    // The question screen was put away behind the profile of another file: the window keeps
    // its size and shows it again once that profile is stored.
    bool m_questionsBehindProfile = false;
    // Where the question screen stood when the program last closed (window position and size
    // without the frame); used for its first showing, then emptied.
    QRect m_rememberedPlace;
    // A birth date of today is asked about once per profile screen shown.
    BirthDateConfirmation birthDateConfirmation;
};
