#include "unMain.h"

#include "assessmentcontroller.h"
#include "assessorpostdialog.h"

#include "caseloadwindow.h"
#include "childcommands.h"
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
#include "skillfindbar.h"
#include "skillview.h"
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
#include <QPointer>
#include <QSessionManager>
#include <QStatusBar>
#include <QTime>

#include <cstdio>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");
// "1" while the skills show as the compact list.
const QString CompactViewKey = QStringLiteral("view/compactList");

// How long the status line says what an undo, a redo or a command over several ratings did.
constexpr int RatingMessageTimeout = 15000;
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
    // Another record took the open file's name and the assessor chose to open it: once the
    // control that met it is done.
    connect(
        controller, &AssessmentController::reopenRequested, this,
        [this](const QString& path) { OpenMatrixFile(path); }, Qt::QueuedConnection);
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
    children = std::make_unique<ChildCommands>(*controller, platformLayer, *this, *documents, this);
    mainMenu = new MainMenu(menuBar(), places, this);
    connect(mainMenu, &MainMenu::newAssessmentOfChildRequested, this, &TfrmMain::mnuFileNewOfChildClick);
    connect(mainMenu, &MainMenu::historyOfChildRequested, this, &TfrmMain::mnuFileHistoryClick);
    connect(mainMenu, &MainMenu::caseloadRequested, this, &TfrmMain::mnuFileCaseloadClick);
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
    // The view the assessor chose last, in the user's settings.
    const bool compact = platform.setting(CompactViewKey) == QLatin1String("1");
    mainMenu->ShowCompactView(compact);
    pnlMain->SetCompactView(compact);
    connect(mainMenu, &MainMenu::compactViewToggled, this, [this](bool on) {
        platform.setSetting(CompactViewKey, on ? QStringLiteral("1") : QStringLiteral("0"));
        pnlMain->SetCompactView(on);
    });
    connect(mainMenu, &MainMenu::ppiRequested, this, &TfrmMain::mnuHelpGetPPIClick);
    connect(mainMenu, &MainMenu::aboutRequested, this, &TfrmMain::mnuHelpAboutClick);
    connect(mainMenu, &MainMenu::undoRequested, this, &TfrmMain::mnuEditUndoClick);
    connect(mainMenu, &MainMenu::redoRequested, this, &TfrmMain::mnuEditRedoClick);
    connect(mainMenu, &MainMenu::rateRestRequested, this, &TfrmMain::mnuEditRateRestClick);
    connect(mainMenu, &MainMenu::findRequested, this, &TfrmMain::mnuEditFindClick);
    connect(mainMenu, &MainMenu::findNextRequested, this, &TfrmMain::mnuEditFindNextClick);
    connect(controller, &AssessmentController::historyChanged, this, &TfrmMain::ShowRatingCommands);
    // After the question screen built its view: a skill found under a question then answered
    // yes gets the focus; another question shown forgets it.
    connect(controller, &AssessmentController::viewReset, this, [this] {
        if (m_foundSkill.rowId == 0)
            return;
        if (controller->question().QUID != m_foundSkill.quid) {
            m_foundSkill = {};
        } else if (controller->isAnsweredYes()) {
            FocusSkill(m_foundSkill.rowId);
            m_foundSkill = {};
        }
    });

    // The status line: when the last change went into the file.
    lblStored = new QLabel(this);
    lblStored->setObjectName(QStringLiteral("lblStored"));
    statusBar()->addPermanentWidget(lblStored);
    statusBar()->setSizeGripEnabled(false);
    // The find line, left of the time of the last change while «Найти навык» has it open; taken
    // out of the status line when closed, so that it never sets the line's height.
    barFind = new SkillFindBar(this);
    connect(barFind, &SkillFindBar::nextRequested, this, &TfrmMain::mnuEditFindNextClick);
    // Closed, the find line gives the focus back to where the assessor was.
    connect(barFind, &SkillFindBar::closed, this, [this] {
        statusBar()->removeWidget(barFind);
        if (m_beforeFind && m_beforeFind->isVisible())
            m_beforeFind->setFocus(Qt::OtherFocusReason);
        else if (auto* view = dynamic_cast<QWidget*>(&pnlMain->Skills()); view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
    });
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
    if (!SettleProfileOnClose()) {
        canClose = false;
        return;
    }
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

bool TfrmMain::SettleProfileOnClose()
{
    if (pnlProfile->isHidden() || !pnlProfile->ProfileChanged())
        return true;
    const ProfileRecord profile = pnlProfile->ProfileOnScreen();
    QString whyNot;
    if (controller->isReadOnly())
        whyNot = QStringLiteral("файл открыт только для чтения");
    else if (!pnlProfile->ProfileComplete())
        whyNot = QStringLiteral("заполнены не все поля");
    else if (!profile.assessmentDate.isValid() || !profile.birthDate.isValid())
        whyNot = QStringLiteral("дата введена не полностью");
    else if (!ProfileDateCheck::problem(profile.assessmentDate, profile.birthDate).isEmpty())
        whyNot = QStringLiteral("даты оценки и рождения не сходятся");
    if (!whyNot.isEmpty())
        return AskToProceed(QStringLiteral("Данные исследователя и ребёнка, введенные на этом экране, не "
                                           "сохранены, и сохранить их нельзя: %1. Закрыть окно без них?")
                                .arg(whyNot),
                            QStringLiteral("Внимание"), QStringLiteral("Закрыть без сохранения"));
    Platform::KeepAnswer answer = Platform::KeepAnswer::Cancel;
    {
        const MessageShowing showing(m_messageShowing);
        answer =
            platform.askStoreOrDiscard(this,
                                       QStringLiteral("Данные исследователя и ребёнка, введенные на этом "
                                                      "экране, не сохранены. Сохранить их в файл перед "
                                                      "закрытием окна?"),
                                       QStringLiteral("Внимание"));
    }
    if (answer != Platform::KeepAnswer::Store)
        return answer == Platform::KeepAnswer::Discard;
    // An unusual birth date is confirmed as «Далее» would have it confirmed.
    if (birthDateConfirmation.needsAsking(profile.birthDate)) {
        if (!AskToProceed(ProfileDateCheck::birthDateQuestion(profile.birthDate),
                          ProfileDateCheck::birthDateQuestionCaption(),
                          ProfileDateCheck::birthDateAcceptText())) {
            pnlProfile->FocusBirthDate();
            return false;
        }
        birthDateConfirmation.confirm(profile.birthDate);
    }
    // A profile that cannot be stored after all keeps the window open, with the reason told.
    return Guarded([this, &profile] {
        controller->saveProfile(profile);
        pnlProfile->RememberAssessor();
    });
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
        if (!controller->saveNow())
            return;
        // The status line holds one state, the latest: this one until the next change.
        lblStored->setText(QStringLiteral("Оценки и комментарии сохранены в %1")
                               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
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

void TfrmMain::mnuFileNewOfChildClick()
{
    Guarded([this] {
        const ChildCommands::NewAssessment made = children->NewAssessmentOfChild();
        if (made.path.isEmpty())
            return;
        places.rememberFolderOf(made.path);
        if (OpenExistingMatrix(made.path))
            ShowMessage(made.notice, QStringLiteral("Новая оценка"), Platform::Icon::Information);
    });
}

void TfrmMain::mnuFileHistoryClick()
{
    Guarded([this] { children->HistoryOfChild(); });
}

void TfrmMain::mnuFileCaseloadClick()
{
    Guarded([this] {
        const QString start = controller->isFileOpen() ? QFileInfo(controller->filePath()).absolutePath()
                              : caseloadWindow && !caseloadWindow->folder().isEmpty()
                                  ? caseloadWindow->folder()
                                  : DialogFolder();
        const std::optional<QString> folder = platform.askFolder(
            caseloadWindow && caseloadWindow->isVisible() ? static_cast<QWidget*>(caseloadWindow.data())
                                                          : this,
            {QString(), QStringLiteral("Талвенор: Оценки в папке"), start, QString(), QString()});
        if (folder)
            ShowCaseload(*folder);
    });
}

void TfrmMain::ShowCaseload(const QString& folder)
{
    if (!caseloadWindow) {
        caseloadWindow = new CaseloadWindow(platform, this);
        connect(caseloadWindow, &CaseloadWindow::openRequested, this, [this](const QString& path) {
            places.rememberFolderOf(path);
            if (OpenMatrixFile(path)) {
                raise();
                activateWindow();
            }
        });
        connect(caseloadWindow, &CaseloadWindow::historyRequested, this,
                [this](const QList<CaseloadEntry>& entries) {
                    Guarded([this, &entries] { children->HistoryOfEntries(entries, caseloadWindow); });
                });
        connect(caseloadWindow, &CaseloadWindow::otherFolderRequested, this, &TfrmMain::mnuFileCaseloadClick);
    }
    caseloadWindow->showFolder(folder, children->ReadFolder(folder));
    caseloadWindow->show();
    caseloadWindow->raise();
    caseloadWindow->activateWindow();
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

void TfrmMain::ShowRatingCommands()
{
    const bool questionScreen = controller->isFileOpen() && !pnlMain->isHidden();
    mainMenu->EnableRatingCommands(questionScreen, controller->canUndo(), controller->canRedo());
    if (!questionScreen) {
        barFind->Close();
        m_foundSkill = {};
    }
}

void TfrmMain::FocusSkill(int rowId)
{
    // A command that touched no skill leaves the focus where it is.
    if (rowId != 0)
        pnlMain->Skills().FocusSkill(rowId);
}

void TfrmMain::mnuEditUndoClick()
{
    Guarded([this] {
        const AssessmentController::CommandResult result = controller->undo();
        statusBar()->showMessage(result.message, RatingMessageTimeout);
        FocusSkill(result.rowId);
    });
}

void TfrmMain::mnuEditRedoClick()
{
    Guarded([this] {
        const AssessmentController::CommandResult result = controller->redo();
        statusBar()->showMessage(result.message, RatingMessageTimeout);
        FocusSkill(result.rowId);
    });
}

void TfrmMain::mnuEditRateRestClick()
{
    Guarded([this] {
        const AssessmentController::CommandResult result =
            controller->rateRestOfField(pnlMain->Skills().CurrentField());
        statusBar()->showMessage(result.message, RatingMessageTimeout);
    });
}

void TfrmMain::mnuEditFindClick()
{
    if (QWidget* now = focusWidget(); now && !barFind->isAncestorOf(now))
        m_beforeFind = now;
    if (barFind->isHidden())
        statusBar()->insertPermanentWidget(0, barFind);
    barFind->Open();
}

void TfrmMain::mnuEditFindNextClick()
{
    // Nothing sought yet: the line opens for the words.
    if (barFind->isHidden() || barFind->Query().trimmed().isEmpty()) {
        mnuEditFindClick();
        if (barFind->Query().trimmed().isEmpty())
            return;
    }
    m_foundSkill = {};
    Guarded([this] {
        const AssessmentController::FoundSkill found = controller->findSkill(barFind->Query());
        barFind->ShowResult(found.message, found.found);
        if (!found.found)
            return;
        if (found.answeredYes)
            FocusSkill(found.rowId);
        else
            m_foundSkill = {found.quid, found.rowId};
    });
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
    ShowRatingCommands();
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
