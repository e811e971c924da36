#include "unMain.h"

#include "commentautosave.h"
#include "datalocation.h"
#include "documentcommands.h"
#include "ratingguidancedialog.h"
#include "storeerror.h"
#include "talvenorversion.h"
#include "unAbout.h"
#include "windowfont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cstdio>
#include <limits>

const QString TfrmMain::Caption = QStringLiteral("Talvenor v" TALVENOR_VERSION);

namespace {

// Screen panels remember the margins they are laid out with.
const char* const MarginProperty = "talvenorMargin";

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QWidget* makePanel(QWidget* parent, const char* name, QSize size)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->resize(size);
    panel->setProperty(MarginProperty, 0);
    panel->hide();
    return panel;
}

QAction* makeAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

// After a rating could not be stored the selector shows again what the file holds (nothing
// when that cannot be read either), so the screen never claims a rating the file lacks.
void showStoredRating(const AssessmentSession& session, QComboBox* selector)
{
    int index = -1;
    try {
        const std::optional<int> value = session.rating(selector->property("Tag").toInt());
        if (value && *value >= 0 && *value <= 2)
            index = *value;
    } catch (const StoreError&) {
    }
    const QSignalBlocker quiet(selector);
    selector->setCurrentIndex(index);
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
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform(platformLayer),
      session(findDataFile(QStringLiteral("Talvenor.db"), platformLayer.executableDir()),
              findDataFile(QStringLiteral("Template.dat"), platformLayer.executableDir()),
              platformLayer.shortDateFormat())
{
    setObjectName(QStringLiteral("frmMain"));
    connect(&session, &AssessmentSession::trace, this, &TfrmMain::AppendLog);
    setFont(windowFont());

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->resize(995, 858);
    setCentralWidget(client);

    BuildFileChoiceScreen();
    BuildProfileScreen();
    BuildQuestionScreen();
    BuildMenu();

    // The About box lives as long as the window and is shown on request only.
    frmAbout = new TfrmAbout(this);

    commentAutosave = new CommentAutosave(this);
    connect(commentAutosave, &CommentAutosave::due, this, &TfrmMain::AutosaveComments);
#ifndef QT_NO_SESSIONMANAGER
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { CommitData(); });
#endif

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Panels go before the stores so that no selector outlives its connection.
    for (TFieldHolder& holder : FieldHolders)
        delete holder.Panel.data();
    FieldHolders.clear();
}

void TfrmMain::BuildFileChoiceScreen()
{
    pnlMatrixChoice = makePanel(client, "pnlMatrixChoice", {192, 106});
    gbxMatrixChoice = new QGroupBox(QStringLiteral("Талвенор"), pnlMatrixChoice);
    gbxMatrixChoice->setObjectName(QStringLiteral("gbxMatrixChoice"));
    gbxMatrixChoice->setGeometry(8, 4, 177, 95);
    btnCreateMatrix = makeButton(gbxMatrixChoice, "btnCreateMatrix", QStringLiteral("Создать новую"),
                                 {14, 24, 147, 25});
    btnOpenMatrix = makeButton(gbxMatrixChoice, "btnOpenMatrix", QStringLiteral("Открыть существующую"),
                               {14, 55, 147, 25});
    connect(btnCreateMatrix, &QPushButton::clicked, this, [this] { btnCreateMatrixClick(); });
    connect(btnOpenMatrix, &QPushButton::clicked, this, [this] { btnOpenMatrixClick(); });
}

void TfrmMain::BuildProfileScreen()
{
    pnlProfile = makePanel(client, "pnlProfile", {545, 185});
    // Opaque, so that above a visible question screen its texts do not show through.
    pnlProfile->setAutoFillBackground(true);
    gbxResearcher = new QGroupBox(QStringLiteral("Исследователь"), pnlProfile);
    gbxResearcher->setObjectName(QStringLiteral("gbxResearcher"));
    gbxResearcher->setGeometry(8, 8, 258, 137);
    gbxAssessed = new QGroupBox(QStringLiteral("Оцениваемый"), pnlProfile);
    gbxAssessed->setObjectName(QStringLiteral("gbxAssessed"));
    gbxAssessed->setGeometry(279, 8, 258, 137);
    btnNextToMain = makeButton(pnlProfile, "btnNextToMain", QStringLiteral("Далее"), {462, 151, 75, 25});
    connect(btnNextToMain, &QPushButton::clicked, this, [this] { btnNextToMainClick(); });

    // Each row: a right-aligned label ending at x 85 and its editor at x 91.
    auto addRow = [](QGroupBox* box, int top, const char* labelName, const QString& caption) {
        QLabel* label = makeLabel(box, labelName, caption, {0, top, 85, 21});
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
    };
    auto addEdit = [](QGroupBox* box, int top, const char* name) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(91, top, 158, 21);
        // No length limit: a stored profile text of any length comes back whole when saved.
        edit->setMaxLength(std::numeric_limits<int>::max());
        return edit;
    };
    auto addDate = [](QGroupBox* box, int top, const char* name) {
        auto* date = new QDateEdit(box);
        date->setObjectName(QLatin1String(name));
        date->setGeometry(91, top, 158, 21);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setDate(QDate::currentDate());
        return date;
    };

    addRow(gbxResearcher, 23, "lblResearcherSurname", QStringLiteral("Фамилия:"));
    edResSurname = addEdit(gbxResearcher, 23, "edResSurname");
    addRow(gbxResearcher, 50, "lblResearcherName", QStringLiteral("Имя:"));
    edResName = addEdit(gbxResearcher, 50, "edResName");
    addRow(gbxResearcher, 77, "lblResearherPatronymic", QStringLiteral("Отчество:"));
    edResPatronymic = addEdit(gbxResearcher, 77, "edResPatronymic");
    addRow(gbxResearcher, 104, "lblResearchDate", QStringLiteral("Дата:"));
    dtResearch = addDate(gbxResearcher, 104, "dtResearch");
    addRow(gbxAssessed, 23, "lblAssessedSurname", QStringLiteral("Фамилия:"));
    edAsSurname = addEdit(gbxAssessed, 23, "edAsSurname");
    addRow(gbxAssessed, 50, "lblAssessedName", QStringLiteral("Имя:"));
    edAsName = addEdit(gbxAssessed, 50, "edAsName");
    addRow(gbxAssessed, 104, "lblAssessedBirthDate", QStringLiteral("Рождение:"));
    dtAsBirthday = addDate(gbxAssessed, 104, "dtAsBirthday");

    setTabOrder(gbxResearcher, gbxAssessed);
    setTabOrder(edResSurname, edResName);
    setTabOrder(edResName, edResPatronymic);
    setTabOrder(edResPatronymic, dtResearch);
    setTabOrder(dtResearch, edAsSurname);
    setTabOrder(edAsSurname, edAsName);
    setTabOrder(edAsName, dtAsBirthday);
    setTabOrder(dtAsBirthday, btnNextToMain);
}

void TfrmMain::BuildQuestionScreen()
{
    pnlMain = makePanel(client, "pnlMain", {769, 473});
    lblQUID = makeLabel(pnlMain, "lblQUID", QString(), {8, 8, 33, 25});
    lblQUID->setFont(windowBoldFont());
    lblQUID->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblStatement = makeLabel(pnlMain, "lblStatement", QString(), {47, 8, 714, 25});
    lblStatement->setFont(windowBoldFont());
    lblStatement->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblQuestion = makeLabel(pnlMain, "lblQuestion", QString(), {8, 31, 753, 55});
    lblQuestion->setWordWrap(true);
    lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblQuestion->setAttribute(Qt::WA_TranslucentBackground);
    for (QLabel* label : {lblQUID, lblStatement, lblQuestion})
        label->setTextFormat(Qt::PlainText);

    btnYes = makeButton(pnlMain, "btnYes", QStringLiteral("Да"), {288, 92, 81, 25});
    btnNo = makeButton(pnlMain, "btnNo", QStringLiteral("Нет"), {375, 92, 82, 25});

    scrBox = new QScrollArea(pnlMain);
    scrBox->setObjectName(QStringLiteral("scrBox"));
    scrBox->setGeometry(8, 123, 753, 309);
    scrBox->setWidgetResizable(false);
    scrBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrBox->setFocusPolicy(Qt::StrongFocus);
    scrBox->verticalScrollBar()->setSingleStep(8);
    scrContent = new QWidget;
    scrContent->setObjectName(QStringLiteral("scrContent"));
    scrContent->resize(scrBox->viewport()->width(), 0);
    scrBox->setWidget(scrContent);
    scrBox->viewport()->installEventFilter(this);
    scrBox->installEventFilter(this);

    btnPrevious = makeButton(pnlMain, "btnPrevious", QStringLiteral("Предыдущий"), {288, 438, 81, 25});
    btnNext = makeButton(pnlMain, "btnNext", QStringLiteral("Следующий"), {375, 438, 82, 25});
    btnReport = makeButton(pnlMain, "btnReport", QStringLiteral("Отчет"), {463, 438, 82, 25});
    btnDebug = makeButton(pnlMain, "btnDebug", QStringLiteral("Debug"), {670, 438, 82, 25});
    btnDebug->hide();

    memLog = new QPlainTextEdit(pnlMain);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setGeometry(184, 168, 352, 225);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setReadOnly(true);
    memLog->hide();

    setTabOrder(scrBox, btnYes);
    setTabOrder(btnYes, btnNo);
    setTabOrder(btnNo, btnNext);
    setTabOrder(btnNext, btnPrevious);
    setTabOrder(btnPrevious, btnDebug);
    setTabOrder(btnDebug, memLog);
    setTabOrder(memLog, btnReport);

    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnReport, &QPushButton::clicked, this, [this] { btnReportClick(); });
    connect(btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });
}

void TfrmMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = bar->addMenu(QStringLiteral("Файл"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileCreate = makeAction(mnuFile, "mnuFileCreate", QStringLiteral("Создать"));
    mnuFileOpen = makeAction(mnuFile, "mnuFileOpen", QStringLiteral("Открыть"));
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("Сохранить"));
    mnuFileSave->setVisible(false);
    mnuFileSave->setEnabled(false);
    mnuFile->addSeparator();
    mnuFileSaveReport = makeAction(mnuFile, "mnuFileSaveReport", QStringLiteral("Сохранить отчет…"));
    mnuFilePrintReport = makeAction(mnuFile, "mnuFilePrintReport", QStringLiteral("Печать отчета…"));
    mnuFileCompare = makeAction(mnuFile, "mnuFileCompare", QStringLiteral("Сравнить с другой оценкой…"));
    mnuFileExport = makeAction(mnuFile, "mnuFileExport", QStringLiteral("Экспорт…"));
    mnuFile->addSeparator();
    mnuFileExit = makeAction(mnuFile, "mnuFileExit", QStringLiteral("Выход"));

    mnuReport = bar->addAction(QStringLiteral("Отчет"));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));

    mnuHelp = bar->addMenu(QStringLiteral("Помощь"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = makeAction(mnuHelp, "mnuHelpContents", QStringLiteral("Справка"));
    mnuHelpContents->setVisible(false);
    mnuHelpContents->setEnabled(false);
    connect(makeAction(mnuHelp, "mnuHelpRating", QStringLiteral("Как оценивать")), &QAction::triggered, this,
            [this] { RatingGuidanceDialog::showFor(this); });
    mnuHelpGetPPI = makeAction(mnuHelp, "mnuHelpGetPPI", QStringLiteral("Узнать PPI"));
    mnuHelpAbout = makeAction(mnuHelp, "mnuHelpAbout", QStringLiteral("О программе"));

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
}

// ---- window steps ----------------------------------------------------------------

void TfrmMain::FormCreate()
{
    pnlMatrixChoice->setProperty(MarginProperty, 32);
    CenterMatrixChoice();
    ApplyLayoutRule();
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
    int width = 0;
    int height = 0;
    bool any = false;
    for (QWidget* panel : {pnlMatrixChoice, pnlProfile, pnlMain}) {
        if (panel->isHidden())
            continue;
        const int margin = panel->property(MarginProperty).toInt();
        panel->move(margin, margin);
        width = std::max(width, panel->width() + 2 * margin);
        height = std::max(height, panel->height() + 2 * margin);
        any = true;
    }
    if (!any)
        return;
    // The profile screen lies above the question screen when both are visible: it is
    // the one waiting for input.
    pnlProfile->raise();
    client->setFixedSize(width, height);
    setFixedSize(width, height + menuBar()->sizeHint().height());
}

void TfrmMain::CenterOnDesktop()
{
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!current)
        return;
    const QRect desktop = current->virtualGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(desktop.center());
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

void TfrmMain::ShowQuestion(const QuestionRow& question)
{
    lblQUID->setText(question.QUID);
    lblStatement->setText(question.Statement);
    lblQuestion->setText(question.Question);
}

void TfrmMain::FormShow()
{
    setWindowTitle(Caption);
    lblQUID->clear();
    lblStatement->clear();
    lblQuestion->clear();
    session.startQuestionnaire();
    ShowQuestion(session.currentQuestion());
    ShowButtons();
}

void TfrmMain::ShowButtons()
{
    const QuestionButtons buttons = session.buttons();
    btnYes->setEnabled(buttons.yes);
    btnNo->setEnabled(buttons.no);
    btnNext->setEnabled(buttons.next);
    btnPrevious->setEnabled(buttons.previous);
}

void TfrmMain::FormCloseQuery(bool& canClose)
{
    // Without an assessment file there is nothing to store and no database to touch.
    if (!session.isFileOpen())
        return;
    // The comments typed on screen first. If they cannot be stored, the window stays open
    // once, so the assessor can remove the cause or copy them; closing again closes without.
    if (Guarded([this] { StoreChangedComments(*this, QStringLiteral("Окно не закрыто. ")); })) {
        m_closeRefusedForComments = false;
        // A failed move (a broken questionnaire, say) must not trap the window: it is
        // reported, and the window still closes.
        Guarded([this] {
            if (btnPrevious->isEnabled())
                btnPreviousClick();
            else
                btnNextClick();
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

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        frmAbout->close();
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- handlers ----------------------------------------------------------------------

void TfrmMain::btnCreateMatrixClick()
{
    Guarded([this] { CreateMatrix(*this); });
}

void TfrmMain::btnOpenMatrixClick()
{
    Guarded([this] { OpenMatrix(*this); });
}

bool TfrmMain::OpenMatrixFile(const QString& path)
{
    bool opened = false;
    Guarded([this, &path, &opened] {
        opened = OpenExistingMatrix(*this, path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    });
    return opened;
}

void TfrmMain::btnNextToMainClick()
{
    Guarded([this] { SaveProfileAndStart(*this); });
}

void TfrmMain::btnYesClick()
{
    Guarded([this] { ShowSkills(*this); });
}

void TfrmMain::btnNextClick()
{
    Guarded([this] { RunMove(AssessmentSession::Move::Next); });
}

void TfrmMain::btnNoClick()
{
    Guarded([this] { RunMove(AssessmentSession::Move::No); });
}

void TfrmMain::btnPreviousClick()
{
    Guarded([this] { RunMove(AssessmentSession::Move::Previous); });
}

void TfrmMain::RunMove(AssessmentSession::Move move)
{
    // The comments typed on this question are stored before it is left: when they cannot be,
    // the move does not happen and they stay on screen for another try.
    StoreChangedComments(*this, QStringLiteral("Переход к другому вопросу не выполнен. "));
    const bool moved = session.move(move);
    ShowButtons();
    if (!moved)
        return;
    ShowQuestion(session.currentQuestion());
    ClearSkillsAway(*this);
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
    Guarded([this] {
        AppendLog(QStringLiteral("btnReport.Click"));
        // The report shows what the file holds: the comments typed on screen go in first, and
        // the view stays if they cannot.
        StoreChangedComments(*this, QStringLiteral("Отчет не составлен. "));
        InitArrFields(*this);
        ArrangeReportFields(*this);
        ClearSkillsAway(*this);
        ResortInternalOutput(*this);
    });
}

void TfrmMain::mnuReportClick()
{
    // Runs whether or not the button is visible or enabled.
    btnReportClick();
}

void TfrmMain::mnuFileExportClick()
{
    Guarded([this] { ExportAssessment(*this); });
}

void TfrmMain::mnuFileSaveReportClick()
{
    Guarded([this] { SaveReportDocument(*this); });
}

void TfrmMain::mnuFilePrintReportClick()
{
    Guarded([this] { PrintReportDocument(*this); });
}

void TfrmMain::mnuFileCompareClick()
{
    Guarded([this] { CompareWithOtherAssessment(*this); });
}

void TfrmMain::mnuFileExitClick()
{
    close();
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

void TfrmMain::ComboBoxChange(QComboBox* sender)
{
    const bool stored = Guarded(
        [this, sender] { session.setRating(sender->property("Tag").toInt(), SelectedRating(sender)); });
    if (!stored)
        showStoredRating(session, sender);
}

void TfrmMain::AutosaveComments()
{
    // Behind a message box the assessor cannot see what happens: try again once it is gone.
    if (m_messageShowing) {
        commentAutosave->retryLater();
        return;
    }
    try {
        StoreChangedComments(*this);
        m_commentFailureShown = false;
    } catch (const std::exception& error) {
        // Said once: a box every second while the disk stays full would stop the typing.
        if (!m_commentFailureShown) {
            m_commentFailureShown = true;
            ShowError(ErrorMessage::of(error));
        }
    } catch (...) {
        if (!m_commentFailureShown) {
            m_commentFailureShown = true;
            ShowError(ErrorMessage::unknown());
        }
    }
}

bool TfrmMain::CommitData()
{
    try {
        StoreChangedComments(*this);
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(ErrorMessage::of(error)));
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(ErrorMessage::unknown()));
    }
    return false;
}

void TfrmMain::TerminationRequested(int)
{
    CommitData();
    // Leaves every event loop, also that of a message box, and main() then closes the file.
    QCoreApplication::exit(0);
}

bool TfrmMain::scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos)
{
    QWidget* area = scrBox->viewport();
    const QPoint local = area->mapFromGlobal(screenPos);
    if (!area->rect().contains(local))
        return false;
    const int lines = platform.wheelScrollLines();
    if (lines < 1)
        return true;
    QScrollBar* bar = scrBox->verticalScrollBar();
    for (int i = 0; i < lines; ++i) {
        bar->triggerAction(wheelDelta > 0 ? QAbstractSlider::SliderSingleStepSub
                                          : QAbstractSlider::SliderSingleStepAdd);
        bar->triggerAction(QAbstractSlider::SliderNoAction);
    }
    return true;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Wheel turns over the view scroll it, also over a selector or comment box: a
        // turn of the wheel must never change a rating by accident.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == scrBox || scrBox->isAncestorOf(widget))) {
            if (scrBoxMouseWheel(wheel->angleDelta().y(), wheel->globalPosition().toPoint())) {
                wheel->accept();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::AppendLog(const QString& line)
{
    memLog->appendPlainText(line);
}

QStringList TfrmMain::LogLines() const
{
    // An empty box holds no line, not one empty line.
    const QString text = memLog->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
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

void TfrmMain::ShowError(const QString& text)
{
    ShowMessage(text, QStringLiteral("Ошибка"), Platform::Icon::Error);
}
