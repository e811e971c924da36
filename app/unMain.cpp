#include "unMain.h"

#include "assessmentcontroller.h"
#include "assessorpostdialog.h"

#include "datalocation.h"
#include "documentcommands.h"
#include "filechoicescreen.h"
#include "firstfolder.h"
#include "profiledatecheck.h"
#include "profilescreen.h"
#include "questionscreen.h"
#include "ratingguidancedialog.h"
#include "talvenorversion.h"
#include "terminaltext.h"
#include "unAbout.h"
#include "usererror.h"
#include "windowfont.h"
#include "windowtitle.h"
#include "writablefolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTime>
#include <QUrl>
#include <QWindow>

#include <cstdio>

namespace {

// Screen panels remember the margins they are laid out with and the size they were designed at.
const char* const MarginProperty = "talvenorMargin";
const char* const DesignSizeProperty = "talvenorDesignSize";

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

// How long the status line says that «Сохранить» stored the work, in milliseconds.
constexpr int SavedMessageTimeout = 10000;
// The one assessment file among dropped URLs: a local file ending in .tlv; empty otherwise.
QString droppedAssessmentFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!path.endsWith(QStringLiteral(".tlv"), Qt::CaseInsensitive) || !QFileInfo(path).isFile())
        return {};
    return path;
}

// A screen starts hidden, without margins, at its design size.
void prepareScreen(QWidget* panel)
{
    panel->setProperty(MarginProperty, 0);
    panel->setProperty(DesignSizeProperty, panel->size());
    panel->hide();
}

QAction* makeAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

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
    prepareScreen(pnlMatrixChoice);
    connect(pnlMatrixChoice, &FileChoiceScreen::createRequested, this, [this] { btnCreateMatrixClick(); });
    connect(pnlMatrixChoice, &FileChoiceScreen::openRequested, this, [this] { btnOpenMatrixClick(); });

    pnlProfile = new ProfileScreen(client, platform);
    prepareScreen(pnlProfile);
    connect(pnlProfile, &ProfileScreen::nextRequested, this, [this] { btnNextToMainClick(); });

    pnlMain = new QuestionScreen(*controller, platformLayer, *this, client);
    prepareScreen(pnlMain);
    connect(pnlMain, &QuestionScreen::reportRequested, this, [this] { btnReportClick(); });
    connect(pnlMain, &QuestionScreen::debugRequested, this, [this] { btnDebugClick(); });

    documents = std::make_unique<DocumentCommands>(*controller, platformLayer, *this, this);
    BuildMenu();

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

void TfrmMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = bar->addMenu(QStringLiteral("&Файл"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileCreate = makeAction(mnuFile, "mnuFileCreate", QStringLiteral("&Создать"));
    mnuFileOpen = makeAction(mnuFile, "mnuFileOpen", QStringLiteral("&Открыть"));
    mnuFileRecentSeparator = mnuFile->addSeparator();
    mnuFileRecentSeparator->setObjectName(QStringLiteral("mnuFileRecentSeparator"));
    for (int i = 0; i < RememberedPlaces::RecentFileCount; ++i) {
        QAction* recent = mnuFile->addAction(QString());
        recent->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, i] { mnuFileRecentClick(i); });
        mnuFileRecent.append(recent);
    }
    mnuFile->setToolTipsVisible(true);
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("Со&хранить"));
    mnuFile->addSeparator();
    mnuFileSaveReport = makeAction(mnuFile, "mnuFileSaveReport", QStringLiteral("Сохранить о&тчет…"));
    mnuFilePrintReport = makeAction(mnuFile, "mnuFilePrintReport", QStringLiteral("&Печать отчета…"));
    mnuFileCompare = makeAction(mnuFile, "mnuFileCompare", QStringLiteral("Ср&авнить с другой оценкой…"));
    connect(makeAction(mnuFile, "mnuFileAssessorPost", QStringLiteral("Организация и &должность…")),
            &QAction::triggered, this, [this] { AssessorPostDialog::editFor(this, platform); });
    mnuFileExport = makeAction(mnuFile, "mnuFileExport", QStringLiteral("&Экспорт…"));
    mnuFile->addSeparator();
    mnuFileExit = makeAction(mnuFile, "mnuFileExit", QStringLiteral("В&ыход"));

    mnuReport = bar->addAction(QStringLiteral("О&тчет"));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));

    mnuHelp = bar->addMenu(QStringLiteral("По&мощь"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = makeAction(mnuHelp, "mnuHelpContents", QStringLiteral("&Справка"));
    mnuHelpContents->setVisible(false);
    mnuHelpContents->setEnabled(false);
    QAction* mnuHelpRating = makeAction(mnuHelp, "mnuHelpRating", QStringLiteral("&Как оценивать"));
    connect(mnuHelpRating, &QAction::triggered, this, [this] { RatingGuidanceDialog::showFor(this); });
    mnuHelpGetPPI = makeAction(mnuHelp, "mnuHelpGetPPI", QStringLiteral("&Узнать PPI"));
    mnuHelpAbout = makeAction(mnuHelp, "mnuHelpAbout", QStringLiteral("&О программе"));

    connect(mnuFileCreate, &QAction::triggered, this, [this] { btnCreateMatrixClick(); });
    connect(mnuFileOpen, &QAction::triggered, this, [this] { btnOpenMatrixClick(); });
    connect(mnuFileSave, &QAction::triggered, this, [this] { mnuFileSaveClick(); });
    connect(mnuFileExport, &QAction::triggered, this, [this] { mnuFileExportClick(); });
    connect(mnuFileSaveReport, &QAction::triggered, this, [this] { mnuFileSaveReportClick(); });
    connect(mnuFilePrintReport, &QAction::triggered, this, [this] { mnuFilePrintReportClick(); });
    connect(mnuFileCompare, &QAction::triggered, this, [this] { mnuFileCompareClick(); });
    connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExitClick(); });
    connect(mnuReport, &QAction::triggered, this, [this] { mnuReportClick(); });
    connect(mnuHelpGetPPI, &QAction::triggered, this, [this] { mnuHelpGetPPIClick(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAboutClick(); });

    // The commands of an hour at the keyboard have keys of their own; the same on every system.
    mnuFileCreate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFilePrintReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFileExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuHelpRating->setShortcut(QKeySequence(Qt::Key_F1));
    ShowRecentFiles();
}

void TfrmMain::ShowRecentFiles()
{
    const QStringList files = places.recentFiles();
    const QFontMetrics metrics(mnuFile->font());
    for (int i = 0; i < mnuFileRecent.size(); ++i) {
        QAction* action = mnuFileRecent.at(i);
        const bool used = i < files.size();
        action->setVisible(used);
        action->setData(used ? files.at(i) : QString());
        if (!used)
            continue;
        // The number is the item's key; a long path keeps its start and its file name.
        QString shown = metrics.elidedText(files.at(i), Qt::ElideMiddle, 480);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setToolTip(files.at(i));
        action->setStatusTip(files.at(i));
    }
    mnuFileRecentSeparator->setVisible(!files.isEmpty());
}

// ---- window steps ----------------------------------------------------------------

void TfrmMain::FormCreate()
{
    pnlMatrixChoice->setProperty(MarginProperty, 32);
    CenterMatrixChoice();
    ApplyLayoutRule();
    pnlMatrixChoice->FocusMainButton();
}

void TfrmMain::CenterMatrixChoice()
{
    const int left = (client->width() - pnlMatrixChoice->width()) / 2;
    const int top = (client->height() - pnlMatrixChoice->height()) / 2;
    pnlMatrixChoice->move(left, top);
    pnlMatrixChoice->show();
}

void TfrmMain::ApplyLayoutRule()
{
    QSize natural;
    QSize smallest;
    bool any = false;
    for (QWidget* panel : std::initializer_list<QWidget*>{pnlMatrixChoice, pnlProfile, pnlMain}) {
        // The question screen put away behind a new file's profile keeps its room.
        if (panel->isHidden() && !(panel == pnlMain && m_questionsBehindProfile))
            continue;
        const int margin = panel->property(MarginProperty).toInt();
        const QSize design = panel->property(DesignSizeProperty).toSize();
        const QSize frame(2 * margin, 2 * margin);
        panel->move(margin, margin);
        natural = natural.expandedTo(design + frame);
        smallest = smallest.expandedTo((panel == pnlMain ? QuestionScreen::SmallestSize : design) + frame);
        any = true;
    }
    if (!any)
        return;
    // The profile screen lies above the question screen when both are visible: it is
    // the one waiting for input.
    pnlProfile->raise();
    const int menuHeight = BarsHeight();
    const bool questionWindow = !pnlMain->isHidden() || m_questionsBehindProfile;
    AllowMaximise(questionWindow);
    if (!questionWindow) {
        m_questionScreenSized = false;
        client->setFixedSize(natural);
        setFixedSize(natural.width(), natural.height() + menuHeight);
        return;
    }

    client->setMinimumSize(smallest);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(smallest.width(), smallest.height() + menuHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!m_questionScreenSized) {
        // The first size is the rule's, as far as the screen has room for it; a later switch
        // keeps the size the assessor gave the window.
        m_questionScreenSized = true;
        QSize clientSize = natural.boundedTo(RoomOnScreen()).expandedTo(smallest);
        // The size the assessor left the question screen at in an earlier run, as far as the
        // screen has room for it.
        m_rememberedPlace = places.questionWindow();
        if (m_rememberedPlace.isValid())
            clientSize = (m_rememberedPlace.size() - QSize(0, menuHeight))
                             .boundedTo(RoomOnScreen())
                             .expandedTo(smallest);
        client->resize(clientSize);
        resize(clientSize.width(), clientSize.height() + menuHeight);
    }
    FitQuestionScreen();
}

void TfrmMain::AllowMaximise(bool allowed)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, allowed);
    if (flags == windowFlags())
        return;
    // Told to the window system directly: setWindowFlags() would hide the window and show it
    // again, and showing runs the show step.
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

QSize TfrmMain::RoomOnScreen() const
{
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!current)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // The frame is known once the window is on screen; before that it counts as nothing.
    const QSize frame = frameGeometry().size() - geometry().size();
    return current->availableGeometry().size() - frame - QSize(0, BarsHeight());
}

int TfrmMain::BarsHeight() const
{
    return menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
}

void TfrmMain::FitQuestionScreen()
{
    if (!m_questionScreenSized)
        return;
    const int margin = pnlMain->property(MarginProperty).toInt();
    pnlMain->resize(client->size() - QSize(2 * margin, 2 * margin));
    pnlMain->LayOutQuestionScreen();
}

void TfrmMain::CenterOnDesktop()
{
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!current || isMaximized() || isFullScreen())
        return;
    if (m_questionScreenSized) {
        const QSize fitted =
            size().boundedTo(size() - client->size() + RoomOnScreen()).expandedTo(minimumSize());
        if (fitted != size())
            resize(fitted);
    }
    // Wholly on the available area (task bars and docks excluded); a window larger than the
    // area starts at its top-left corner, so that its title bar can be reached.
    const QRect area = current->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // The question screen goes back where the assessor left it, once per run.
    if (m_questionScreenSized && m_rememberedPlace.isValid()) {
        frame.moveTopLeft(m_rememberedPlace.topLeft());
        m_rememberedPlace = QRect();
    }
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    move(frame.topLeft());
}

void TfrmMain::ShowScreen(QWidget* panel)
{
    panel->setProperty(MarginProperty, 8);
    panel->show();
    ApplyLayoutRule();
}

void TfrmMain::HideScreen(QWidget* panel)
{
    panel->hide();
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
    CenterOnDesktop();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The file choice and profile screens keep their size even where the window system
    // maximises a window that offers no maximise button.
    if (event->type() == QEvent::WindowStateChange && !m_questionScreenSized &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        // The question screen's place is kept for the next run.
        if (m_questionScreenSized && !pnlMain->isHidden())
            places.rememberQuestionWindow(
                QRect(normalGeometry().topLeft() - (geometry().topLeft() - pos()), normalGeometry().size()));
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

void TfrmMain::mnuFileRecentClick(int index)
{
    if (index < 0 || index >= mnuFileRecent.size())
        return;
    const QString path = mnuFileRecent.at(index)->data().toString();
    if (!path.isEmpty())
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
        if (watched == client)
            FitQuestionScreen();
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
        m_questionsBehindProfile = true;
        HideScreen(pnlMain);
    }
    lblStored->clear();
    HideScreen(pnlMatrixChoice);
    birthDateConfirmation.reset();
    pnlProfile->ShowProfile(controller->isNewFile() ? std::nullopt : controller->storedProfile());
    ShowScreen(pnlProfile);
    // Nothing of the new file's questions shows before its profile is stored.
    ShowFileState();
    pnlMain->ClearQuestion();
    CenterOnDesktop();
    pnlProfile->FocusFirstEmpty();
    // Only a file that opened counts as used.
    places.rememberFile(controller->filePath());
    ShowRecentFiles();
}

void TfrmMain::ShowNoFile()
{
    if (!pnlMatrixChoice->isHidden())
        return;
    m_questionsBehindProfile = false;
    HideScreen(pnlMain);
    HideScreen(pnlProfile);
    pnlMatrixChoice->setProperty(MarginProperty, 32);
    ShowScreen(pnlMatrixChoice);
    CenterMatrixChoice();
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
        ShowRecentFiles();
        ShowMessage(QStringLiteral("Файл \"%1\" не найден: он удален, переименован или перенесен на другой "
                                   "диск. Он убран из списка последних файлов; если файл перенесен, "
                                   "откройте его командой \"Открыть\".")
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

    HideScreen(pnlProfile);
    m_questionsBehindProfile = false;
    ShowScreen(pnlMain);
    // Question 1 with its view, when it was answered yes, at the screen's size.
    FormShow();
    CenterOnDesktop();
}

// ---- report ------------------------------------------------------------------------

QString TfrmMain::ReportFolder()
{
    const QString executable = platform.executableDir();
    if (isWritableFolder(executable))
        return executable;
    const QString documents = QDir::fromNativeSeparators(platform.documentsDir());
    const QString folder =
        documents.isEmpty() || !QDir().mkpath(documents) ? QString() : programFolder(documents);
    if (folder.isEmpty())
        throw UserError(
            QStringLiteral("Отчет не сохранен: в папку программы \"%1\" нельзя записывать, а папку "
                           "\"%2\" в документах не удалось создать. Проверьте права на папку "
                           "документов или запустите программу из папки, доступной для записи.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(executable)),
                     documents.isEmpty()
                         ? QStringLiteral("Talvenor")
                         : QDir::toNativeSeparators(QDir(documents).filePath(QStringLiteral("Talvenor")))));
    return QDir::toNativeSeparators(folder + QLatin1Char('/'));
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
    for (QAction* command :
         {mnuFileExport, mnuFileSaveReport, mnuFilePrintReport, mnuFileCompare, mnuReport, mnuFileSave})
        command->setEnabled(open);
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
