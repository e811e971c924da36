#include "unMain.h"

#include "assessmentcontroller.h"
#include "assessorpostdialog.h"

#include "datalocation.h"
#include "documentcommands.h"
#include "droppedfile.h"
#include "filechoicescreen.h"
#include "firstfolder.h"
#include "mainmenu.h"
#include "profiledatecheck.h"
#include "profilescreen.h"
#include "questionscreen.h"
#include "ratingguidancedialog.h"
#include "screenlayout.h"
#include "terminaltext.h"
#include "unAbout.h"
#include "usererror.h"
#include "windowfont.h"
#include "windowtitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QSessionManager>
#include <QStatusBar>
#include <QTime>

#include <cstdio>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

// How long the status line says that «Сохранить» stored the work, in milliseconds.
constexpr int SavedMessageTimeout = 10000;
// Marks the time a box waits for the assessor; boxes may nest.
class MessageShowing
{
public:
    explicit MessageShowing(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~MessageShowing() { m_flag = m_before; }
    MessageShowing(const MessageShowing&) = delete;
    MessageShowing& operator=(const MessageShowing&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

} // namespace

TfrmMain::TfrmMain(Platform& platformLayer, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      platform(platformLayer)
{
    setObjectName(QStringLiteral("frmMain"));
    controller =
        new AssessmentController(findDataFile(QStringLiteral("Talvenor.db"), platformLayer.executableDir()),
                                 findDataFile(QStringLiteral("Template.dat"), platformLayer.executableDir()),
                                 platformLayer.shortDateFormat(), *this, this);
    connect(controller, &AssessmentController::changeStored, this, [this] { ShowStored(); });
    connect(controller, &AssessmentController::fileStateChanged, this, [this] {
        ShowFileState();
        // A switch that failed half-way leaves no file: the screens of the old one go.
        if (!controller->isFileOpen() && pnlMatrixChoice && pnlMatrixChoice->isHidden())
            ShowNoFile();
    });
    setFont(windowFont());
    // An assessment file dropped onto the window opens as «Открыть существующую» opens it.
    setAcceptDrops(true);

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->resize(995, 858);
    client->installEventFilter(this);
    setCentralWidget(client);

    pnlMatrixChoice = new FileChoiceScreen(client);
    connect(pnlMatrixChoice, &FileChoiceScreen::createRequested, this, [this] { btnCreateMatrixClick(); });
    connect(pnlMatrixChoice, &FileChoiceScreen::openRequested, this, [this] { btnOpenMatrixClick(); });

    pnlProfile = new ProfileScreen(client, platform);
    connect(pnlProfile, &ProfileScreen::nextRequested, this, [this] { btnNextToMainClick(); });

    pnlMain = new QuestionScreen(*controller, platformLayer, *this, client);
    connect(pnlMain, &QuestionScreen::reportRequested, this, [this] { btnReportClick(); });
    connect(pnlMain, &QuestionScreen::debugRequested, this, [this] { btnDebugClick(); });

    // Each screen starts hidden at the size it was made at.
    screenLayout =
        std::make_unique<ScreenLayout>(*this, *client, *pnlMatrixChoice, *pnlProfile, *pnlMain, places);

    documents = std::make_unique<DocumentCommands>(*controller, platformLayer, *this, this);
    mainMenu = new MainMenu(menuBar(), places, this);
    connect(mainMenu, &MainMenu::createRequested, this, &TfrmMain::btnCreateMatrixClick);
    connect(mainMenu, &MainMenu::openRequested, this, &TfrmMain::btnOpenMatrixClick);
    connect(mainMenu, &MainMenu::recentFileRequested, this, &TfrmMain::mnuFileRecentClick);
    connect(mainMenu, &MainMenu::saveRequested, this, &TfrmMain::mnuFileSaveClick);
    connect(mainMenu, &MainMenu::saveReportRequested, this, &TfrmMain::mnuFileSaveReportClick);
    connect(mainMenu, &MainMenu::printReportRequested, this, &TfrmMain::mnuFilePrintReportClick);
    connect(mainMenu, &MainMenu::compareRequested, this, &TfrmMain::mnuFileCompareClick);
    connect(mainMenu, &MainMenu::assessorPostRequested, this,
            [this] { AssessorPostDialog::editFor(this, platform); });
    connect(mainMenu, &MainMenu::exportRequested, this, &TfrmMain::mnuFileExportClick);
    connect(mainMenu, &MainMenu::exitRequested, this, &TfrmMain::mnuFileExitClick);
    connect(mainMenu, &MainMenu::reportRequested, this, &TfrmMain::mnuReportClick);
    connect(mainMenu, &MainMenu::ratingGuidanceRequested, this,
            [this] { RatingGuidanceDialog::showFor(this); });
    connect(mainMenu, &MainMenu::ppiRequested, this, &TfrmMain::mnuHelpGetPPIClick);
    connect(mainMenu, &MainMenu::aboutRequested, this, &TfrmMain::mnuHelpAboutClick);

    // The status line: when the last change went into the file.
    lblStored = new QLabel(this);
    lblStored->setObjectName(QStringLiteral("lblStored"));
    statusBar()->addPermanentWidget(lblStored);
    statusBar()->setSizeGripEnabled(false);
    ShowFileState();

    // The About box lives as long as the window and is shown on request only.
    frmAbout = new TfrmAbout(this);

#ifndef QT_NO_SESSIONMANAGER
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { CommitData(); });
#endif

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The screens go before the assessment so that no control outlives its file.
    delete client;
    client = nullptr;
    pnlMatrixChoice = nullptr;
    pnlProfile = nullptr;
    pnlMain = nullptr;
}

// ---- window steps ----------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // The file choice alone stands with a wider margin.
    ScreenLayout::setMargin(pnlMatrixChoice, 32);
    screenLayout->CenterMatrixChoice();
    screenLayout->ApplyLayoutRule();
    pnlMatrixChoice->FocusMainButton();
}

void TfrmMain::FormShow()
{
    ShowFileState();
    pnlMain->ClearQuestion();
    controller->startQuestionnaire();
}

void TfrmMain::FormCloseQuery(bool& canClose)
{
    // Without an assessment file there is nothing to store and no database to touch.
    if (!controller->isFileOpen())
        return;
    // The comments typed on screen first. If they cannot be stored, the window stays open
    // once, so the assessor can remove the cause or copy them; closing again closes without.
    if (Guarded([this] { controller->storeDrafts(QStringLiteral("Окно не закрыто. ")); })) {
        m_closeRefusedForComments = false;
        // A failed move (a broken questionnaire, say) must not trap the window: it is
        // reported, and the window still closes.
        Guarded([this] {
            if (pnlMain->PreviousEnabled())
                pnlMain->btnPreviousClick();
            else
                pnlMain->btnNextClick();
        });
        return;
    }
    if (m_closeRefusedForComments)
        return;
    m_closeRefusedForComments = true;
    canClose = false;
    ShowMessage(QStringLiteral("Комментарии не сохранены, поэтому окно не закрыто. Скопируйте их "
                               "или устраните причину ошибки; если закрыть окно ещё раз, оно "
                               "закроется без сохранения комментариев."),
                QStringLiteral("Внимание"), Platform::Icon::Warning);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    Guarded([this] { FormShow(); });
    screenLayout->CenterOnDesktop();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        screenLayout->KeepFixedSizeScreensUnmaximised();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        screenLayout->RememberQuestionWindowPlace();
        frmAbout->close();
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- handlers ----------------------------------------------------------------------

void TfrmMain::btnCreateMatrixClick()
{
    Guarded([this] { CreateMatrix(); });
}

void TfrmMain::btnOpenMatrixClick()
{
    Guarded([this] { OpenMatrix(); });
}

bool TfrmMain::OpenMatrixFile(const QString& path)
{
    bool opened = false;
    Guarded([this, &path, &opened] {
        opened = OpenExistingMatrix(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    });
    return opened;
}

void TfrmMain::btnNextToMainClick()
{
    Guarded([this] { SaveProfileAndStart(); });
}

void TfrmMain::btnReportClick()
{
    // The report takes a moment: the wait cursor stays until the first message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorRestorer
    {
        ~CursorRestorer()
        {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
    } restorer;
    Guarded([this] { ResortInternalOutput(); });
}

void TfrmMain::mnuReportClick()
{
    // Runs whether or not the button is visible or enabled.
    btnReportClick();
}

void TfrmMain::mnuFileSaveClick()
{
    // Ratings are stored the moment they change; what may wait is typing in a comment box.
    if (!controller->isFileOpen())
        return;
    Guarded([this] {
        controller->storeDrafts();
        statusBar()->showMessage(QStringLiteral("Оценки и комментарии сохранены в %1")
                                     .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))),
                                 SavedMessageTimeout);
    });
}

void TfrmMain::mnuFileExportClick()
{
    Guarded([this] { documents->ExportAssessment(); });
}

void TfrmMain::mnuFileSaveReportClick()
{
    Guarded([this] { documents->SaveReportDocument(); });
}

void TfrmMain::mnuFilePrintReportClick()
{
    Guarded([this] { documents->PrintReportDocument(); });
}

void TfrmMain::mnuFileCompareClick()
{
    Guarded([this] { documents->CompareWithOtherAssessment(); });
}

void TfrmMain::mnuFileExitClick()
{
    close();
}

void TfrmMain::mnuFileRecentClick(const QString& path)
{
    Guarded([this, &path] { OpenRecentMatrix(path); });
}

void TfrmMain::btnDebugClick()
{
    platform.printerSetup(this);
}

void TfrmMain::mnuHelpGetPPIClick()
{
    ShowPPI();
}

void TfrmMain::ShowPPI()
{
    ShowMessage(QStringLiteral("PPI: ") + QString::number(platform.pixelsPerInch()), QStringLiteral("Info"),
                Platform::Icon::Information);
}

void TfrmMain::mnuHelpAboutClick()
{
    frmAbout->exec();
}

bool TfrmMain::CommitData()
{
    try {
        controller->storeDrafts();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(terminalText(ErrorMessage::of(error))));
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(terminalText(ErrorMessage::unknown())));
    }
    return false;
}

void TfrmMain::TerminationRequested(int)
{
    CommitData();
    // Leaves every event loop, also that of a message box, and main() then closes the file.
    QCoreApplication::exit(0);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The question screen follows the window.
        if (watched == client && screenLayout)
            screenLayout->FitQuestionScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::ShowMessage(const QString& text, const QString& caption, Platform::Icon icon)
{
    // The report's wait cursor ends at its first box, whatever box that is: no box waits
    // for the user under a busy cursor.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    const MessageShowing showing(m_messageShowing);
    platform.showMessage(this, text, caption, icon);
}

bool TfrmMain::AskToProceed(const QString& text, const QString& caption, const QString& acceptText)
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    const MessageShowing showing(m_messageShowing);
    return platform.askToProceed(this, text, caption, acceptText);
}

// Switches to the profile screen of the file the controller just opened or created. The question
// screen of the previous file is put away: nothing on it may act on the new file before its
// profile is stored.
void TfrmMain::SwitchToProfile()
{
    if (!pnlMain->isHidden()) {
        screenLayout->SetQuestionsBehindProfile(true);
        screenLayout->HideScreen(pnlMain);
    }
    lblStored->clear();
    screenLayout->HideScreen(pnlMatrixChoice);
    birthDateConfirmation.reset();
    pnlProfile->ShowProfile(controller->isNewFile() ? std::nullopt : controller->storedProfile());
    screenLayout->ShowScreen(pnlProfile);
    // Question 1 waits behind the profile; its view shows once the profile is stored.
    ShowFileState();
    pnlMain->ClearQuestion();
    controller->startQuestionnaire(false);
    screenLayout->CenterOnDesktop();
    pnlProfile->FocusFirstEmpty();
    // Only a file that opened counts as used.
    places.rememberFile(controller->filePath());
    mainMenu->ShowRecentFiles();
}

void TfrmMain::ShowNoFile()
{
    if (!pnlMatrixChoice->isHidden())
        return;
    screenLayout->SetQuestionsBehindProfile(false);
    screenLayout->HideScreen(pnlMain);
    screenLayout->HideScreen(pnlProfile);
    ScreenLayout::setMargin(pnlMatrixChoice, 32);
    screenLayout->ShowScreen(pnlMatrixChoice);
    screenLayout->CenterMatrixChoice();
    pnlMatrixChoice->FocusMainButton();
}

// Where a file dialog opens: the folder a file was last chosen in; the first time, Talvenor/ in
// the documents folder, never the program's own folder (a clean build or an update wipes it).
QString TfrmMain::DialogFolder() const
{
    return dialogStartFolder(places.lastFolder(), platform.documentsDir());
}

Platform::FileDialogSettings TfrmMain::DialogSettings(const QString& title, const QString& ext) const
{
    return {MatrixFilter, title, DialogFolder(), ext, QString()};
}

// ---- file commands and profile -----------------------------------------------------

void TfrmMain::CreateMatrix()
{
    const auto path = platform.askSaveFileName(
        this, DialogSettings(QStringLiteral("Талвенор: Создать новую"), QStringLiteral("tlv")));
    if (!path)
        return;
    places.rememberFolderOf(*path);
    controller->createFile(*path);
    SwitchToProfile();
}

void TfrmMain::OpenMatrix()
{
    const auto path = platform.askOpenFileName(
        this, DialogSettings(QStringLiteral("Талвенор: Открыть существующую"), QStringLiteral("usr")));
    if (!path) {
        ShowError(QStringLiteral("Не удалось открыть матрицу!"));
        return;
    }
    places.rememberFolderOf(*path);
    OpenMatrixFile(*path);
}

bool TfrmMain::OpenExistingMatrix(const QString& path)
{
    const std::optional<QStringList> warnings = controller->openFile(path);
    if (!warnings)
        return false;
    SwitchToProfile();
    for (const QString& warning : *warnings)
        ShowMessage(warning, QStringLiteral("Внимание"), Platform::Icon::Warning);
    return true;
}

void TfrmMain::OpenRecentMatrix(const QString& path)
{
    if (!QFileInfo(QDir::fromNativeSeparators(path)).isFile()) {
        places.forgetFile(path);
        mainMenu->ShowRecentFiles();
        ShowMessage(QStringLiteral("Файл «%1» не найден: он удалён, переименован или перенесён на другой "
                                   "диск. Он убран из списка последних файлов; если файл перенесён, "
                                   "откройте его командой «Открыть».")
                        .arg(QDir::toNativeSeparators(path)),
                    QStringLiteral("Внимание"), Platform::Icon::Warning);
        return;
    }
    places.rememberFolderOf(path);
    OpenExistingMatrix(path);
}

void TfrmMain::SaveProfileAndStart()
{
    if (!pnlProfile->ProfileComplete()) {
        ShowMessage(QStringLiteral("Все поля обязательны для заполнения!"), QStringLiteral("Внимание"),
                    Platform::Icon::Warning);
        return;
    }
    // A date left unreadable is said under the dates, where the assessor types.
    if (!pnlProfile->RefuseUnreadableDate().isEmpty())
        return;
    const ProfileRecord profile = pnlProfile->ProfileOnScreen();
    if (const QString problem = ProfileDateCheck::problem(profile.assessmentDate, profile.birthDate);
        !problem.isEmpty()) {
        ShowMessage(problem, QStringLiteral("Внимание"), Platform::Icon::Warning);
        pnlProfile->FocusBirthDate();
        return;
    }
    if (birthDateConfirmation.needsAsking(profile.birthDate)) {
        if (!AskToProceed(ProfileDateCheck::birthDateQuestion(profile.birthDate),
                          ProfileDateCheck::birthDateQuestionCaption(),
                          ProfileDateCheck::birthDateAcceptText())) {
            pnlProfile->FocusBirthDate();
            return;
        }
        birthDateConfirmation.confirm(profile.birthDate);
    }
    controller->saveProfile(profile);
    pnlProfile->RememberAssessor();

    screenLayout->HideScreen(pnlProfile);
    screenLayout->SetQuestionsBehindProfile(false);
    screenLayout->ShowScreen(pnlMain);
    // Question 1 with its view, when it was answered yes, at the screen's size.
    FormShow();
    screenLayout->CenterOnDesktop();
}

// ---- report ------------------------------------------------------------------------

QString TfrmMain::ReportFolder()
{
    QString problem;
    const QString folder = reportFolder(platform.executableDir(), platform.documentsDir(), &problem);
    if (folder.isEmpty())
        throw UserError(problem);
    return folder;
}

void TfrmMain::ResortInternalOutput()
{
    const ReportResult report = controller->writeReport(ReportFolder() + QStringLiteral("Report.png"));

    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ShowMessage(QStringLiteral("Отчет успешно сохранен в файл \"%1\",").arg(report.imagePath),
                QStringLiteral("Внимание"), Platform::Icon::Warning);
    ShowMessage(QStringLiteral("Подсчитано баллов: ") + QString::number(report.points),
                QStringLiteral("Уведомление"), Platform::Icon::Information);
}

// ---- the file's state on screen ------------------------------------------------------

void TfrmMain::ShowFileState()
{
    const bool open = controller->isFileOpen();
    setWindowTitle(open ? WindowTitle::of(controller->filePath(), controller->isReadOnly())
                        : WindowTitle::caption());
    // What needs an assessment file waits for one.
    mainMenu->EnableFileCommands(open);
    if (!open)
        lblStored->clear();
}

void TfrmMain::ShowStored()
{
    lblStored->setText(
        QStringLiteral("Сохранено в %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedAssessmentFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString path = droppedAssessmentFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    places.rememberFolderOf(path);
    OpenMatrixFile(path);
}
