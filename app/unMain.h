#pragma once

#include "platform.h"
#include "profiledatecheck.h"
#include "rememberedplaces.h"
#include "windowmessages.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class AssessmentController;
class CaseloadWindow;
class ChildCommands;
class DocumentCommands;
class FileChoiceScreen;
class MainMenu;
class ProfileScreen;
class QLabel;
class QuestionScreen;
class ScreenLayout;
class SkillFindBar;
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
    // Closing with a profile typed on its screen and not stored: stored when it can be and the
    // assessor agrees, dropped only when the assessor says so. False keeps the window open.
    bool SettleProfileOnClose();
    // The title names the open file, and the commands that need one are enabled while one is
    // open.
    void ShowFileState();
    // The status line says that a change was stored just now.
    void ShowStored();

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
    // A child over the years: the next assessment opened once made, the history, and the
    // assessments of a folder in a window of their own.
    void mnuFileNewOfChildClick();
    void mnuFileHistoryClick();
    void mnuFileCaseloadClick();
    void ShowCaseload(const QString& folder);
    void mnuFileExitClick();
    void mnuFileRecentClick(const QString& path);
    // «Правка»: undo and redo of ratings, the rest of a field, find a skill. Each says in the
    // status line what it did.
    void mnuEditUndoClick();
    void mnuEditRedoClick();
    void mnuEditRateRestClick();
    void mnuEditFindClick();
    void mnuEditFindNextClick();
    // Brings a skill of the question on screen into sight, with the focus on it.
    void FocusSkill(int rowId);
    // The rating commands are enabled while the question screen of an open file shows.
    void ShowRatingCommands();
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

    // The screens' places in the client area and the window's size and place around them.
    std::unique_ptr<ScreenLayout> screenLayout;
    // The menu bar's items; what they do is the window's.
    MainMenu* mainMenu = nullptr;

    // The find line, in the status line while it is open.
    SkillFindBar* barFind = nullptr;
    // Where the focus was when the find line opened: it goes back there when the line closes.
    QPointer<QWidget> m_beforeFind;
    // A skill found under a question not answered yes: focused once the answer shows its view.
    struct PendingSkill
    {
        QString quid;
        int rowId = 0;
    } m_foundSkill;
    // «Сохранено в HH:mm» in the status line once a change went into the file.
    QLabel* lblStored = nullptr;
    TfrmAbout* frmAbout = nullptr;
    std::unique_ptr<DocumentCommands> documents;
    std::unique_ptr<ChildCommands> children;
    // «Оценки в папке…», made when first asked for.
    QPointer<CaseloadWindow> caseloadWindow;

    // Set once a close was refused because the comments on screen could not be stored.
    bool m_closeRefusedForComments = false;
    // A message box is waiting for the assessor: nothing is stored behind it by the autosave.
    bool m_messageShowing = false;
    // A birth date of today is asked about once per profile screen shown.
    BirthDateConfirmation birthDateConfirmation;
};
