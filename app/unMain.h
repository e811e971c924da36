#pragma once

#include "assessmentsession.h"
#include "errormessage.h"
#include "platform.h"
#include "rememberedplaces.h"
#include "reportfields.h"
#include "unMethods.h"

#include <QMainWindow>
#include <QVector>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TfrmAbout;
class CommentAutosave;

// The one working window: three screens (file choice, profile, questions) as panels of the
// client area, and the menu. What it shows comes from its assessment session.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit TfrmMain(Platform& platform, QWidget* parent = nullptr);
    ~TfrmMain() override;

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
    // Places the question screen's controls for the size of pnlMain: the scroll box takes what
    // the window gives beyond the design size, the buttons stay centred below it.
    void LayOutQuestionScreen();
    void ShowScreen(QWidget* panel);
    void HideScreen(QWidget* panel);

    // Handlers.
    void btnCreateMatrixClick();
    void btnOpenMatrixClick();
    // Opens an existing assessment file as «Открыть существующую» does once the file is chosen
    // (the program started with a file uses it too): a file that cannot serve gets the refusal
    // box and the screen stays as it was. A relative path is taken from the working folder.
    // Returns whether the file is now open.
    bool OpenMatrixFile(const QString& path);
    void btnNextToMainClick();
    void btnYesClick();
    void btnNoClick();
    void btnNextClick();
    void btnPreviousClick();
    void btnReportClick();
    void btnDebugClick();
    void mnuReportClick();
    void mnuFileSaveClick() {}
    void mnuFileExportClick();
    void mnuFileSaveReportClick();
    void mnuFilePrintReportClick();
    void mnuFileCompareClick();
    void mnuFileExitClick();
    void mnuFileRecentClick(int index);
    void mnuHelpGetPPIClick();
    void mnuHelpAboutClick();
    void ShowPPI();
    void ComboBoxChange(QComboBox* sender);
    // The comments typed on screen, stored when typing pauses or a box loses focus; a failure
    // is shown once until storing works again.
    void AutosaveComments();
    // The desktop session is ending (commitDataRequest; on Windows the end-of-session message):
    // the comments typed on screen are stored without asking anything. False when one could
    // not be stored (said on standard error: no box can wait for an answer now).
    bool CommitData();
    // SIGTERM or SIGHUP: the comments typed on screen are stored, then the program ends normally.
    void TerminationRequested(int signalNumber);
    // Returns whether the wheel event was handled here.
    bool scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos);

    // The hidden trace box.
    void AppendLog(const QString& line);
    QStringList LogLines() const;

    // Shows a message box owned by this window.
    void ShowMessage(const QString& text, const QString& caption, Platform::Icon icon);
    // Asks a question in a box owned by this window with acceptText and «Отмена»; true when
    // the user accepted.
    bool AskToProceed(const QString& text, const QString& caption, const QString& acceptText);
    // Runs one user or program action; any failure is shown in an error box and the
    // steps done before it stay done. Returns false when the action failed.
    template <typename Action> bool Guarded(Action&& action);
    void ShowError(const QString& text);

    // Puts a question's texts on the question screen.
    void ShowQuestion(const QuestionRow& question);
    // Enables the question buttons as the session's last step left them.
    void ShowButtons();
    // Fills the recent-file items of the "Файл" menu from the remembered places.
    void ShowRecentFiles();

    Platform& platform;
    // The assessment in progress: both data files, the current question, the button states.
    AssessmentSession session;
    // The last folder and the recent files, kept between runs.
    RememberedPlaces places;
    QString UserDBPath;
    QVector<TFieldHolder> FieldHolders;
    ReportFieldTable LevelCells{};
    ReportFieldTable ReportFields{};
    int pnlProfileTag = 0;

    // File choice screen.
    QWidget* client = nullptr;
    QWidget* pnlMatrixChoice = nullptr;
    QGroupBox* gbxMatrixChoice = nullptr;
    QPushButton* btnCreateMatrix = nullptr;
    QPushButton* btnOpenMatrix = nullptr;

    // Profile screen.
    QWidget* pnlProfile = nullptr;
    QGroupBox* gbxResearcher = nullptr;
    QGroupBox* gbxAssessed = nullptr;
    QLineEdit* edResSurname = nullptr;
    QLineEdit* edResName = nullptr;
    QLineEdit* edResPatronymic = nullptr;
    QDateEdit* dtResearch = nullptr;
    QLineEdit* edAsSurname = nullptr;
    QLineEdit* edAsName = nullptr;
    QDateEdit* dtAsBirthday = nullptr;
    QPushButton* btnNextToMain = nullptr;

    // Question screen.
    QWidget* pnlMain = nullptr;
    QLabel* lblQUID = nullptr;
    QLabel* lblStatement = nullptr;
    QLabel* lblQuestion = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QScrollArea* scrBox = nullptr;
    QWidget* scrContent = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnDebug = nullptr;
    QPlainTextEdit* memLog = nullptr;

    // Menu.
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

    TfrmAbout* frmAbout = nullptr;
    // Tells when typed comments are due to be stored; tests shorten its delays.
    CommentAutosave* commentAutosave = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set once a close was refused because the comments on screen could not be stored.
    bool m_closeRefusedForComments = false;
    // Set while the question screen is visible: the window then has a size of its own that
    // later screen switches keep.
    bool m_questionScreenSized = false;
    QSize RoomOnScreen() const;
    void AllowMaximise(bool allowed);
    void FitQuestionScreen();
    // A message box is waiting for the assessor: nothing is stored behind it by the autosave.
    bool m_messageShowing = false;
    // The last attempt to store the typed comments failed and said so.
    bool m_commentFailureShown = false;
    void RunMove(AssessmentSession::Move move);

    void BuildFileChoiceScreen();
    void BuildProfileScreen();
    void BuildQuestionScreen();
    void BuildMenu();
};

template <typename Action> bool TfrmMain::Guarded(Action&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        ShowError(ErrorMessage::of(error));
    } catch (...) {
        ShowError(ErrorMessage::unknown());
    }
    return false;
}
