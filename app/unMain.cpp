#include "unMain.h"

#include "assessorpostdialog.h"

#include "commentautosave.h"
#include "datalocation.h"
#include "documentcommands.h"
#include "ratingguidancedialog.h"
#include "storeerror.h"
#include "talvenorversion.h"
#include "terminaltext.h"
#include "unAbout.h"
#include "viewgeometry.h"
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
#include <QWindow>

#include <cstdio>
#include <limits>

const QString TfrmMain::Caption = QStringLiteral("Talvenor v" TALVENOR_VERSION);

namespace {

// Screen panels remember the margins they are laid out with and the size they were designed at.
const char* const MarginProperty = "talvenorMargin";
const char* const DesignSizeProperty = "talvenorDesignSize";

// The question screen as designed, and the smallest it may become on a small screen or in the
// assessor's hands: as wide as the profile screen that can lie above it, and tall enough for
// one skill row in the scroll box.
constexpr QSize QuestionScreenDesignSize(769, 473);
constexpr QSize QuestionScreenSmallestSize(545, 238);
// Rows above and below the scroll box: it starts 123 pixels down and ends 41 above the bottom.
constexpr int ScrollBoxTop = 123;
constexpr int BelowScrollBox = 41;
constexpr int BottomButtonsFromBottom = 35;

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
    panel->setProperty(DesignSizeProperty, size);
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
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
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
    client->installEventFilter(this);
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
    btnCreateMatrix =
        makeButton(gbxMatrixChoice, "btnCreateMatrix", QStringLiteral("Создать новую"), {14, 24, 147, 25});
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

    // Each row: a right-aligned label ending at x 85 and its editor at x 91. The label is the
    // editor's buddy, so a screen reader names the editor by it.
    auto addRow = [](QGroupBox* box, int top, const char* labelName, const QString& caption,
                     QWidget* editor) {
        QLabel* label = makeLabel(box, labelName, caption, {0, top, 85, 21});
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setBuddy(editor);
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

    edResSurname = addEdit(gbxResearcher, 23, "edResSurname");
    addRow(gbxResearcher, 23, "lblResearcherSurname", QStringLiteral("Фамилия:"), edResSurname);
    edResName = addEdit(gbxResearcher, 50, "edResName");
    addRow(gbxResearcher, 50, "lblResearcherName", QStringLiteral("Имя:"), edResName);
    edResPatronymic = addEdit(gbxResearcher, 77, "edResPatronymic");
    addRow(gbxResearcher, 77, "lblResearherPatronymic", QStringLiteral("Отчество:"), edResPatronymic);
    dtResearch = addDate(gbxResearcher, 104, "dtResearch");
    addRow(gbxResearcher, 104, "lblResearchDate", QStringLiteral("Дата:"), dtResearch);
    edAsSurname = addEdit(gbxAssessed, 23, "edAsSurname");
    addRow(gbxAssessed, 23, "lblAssessedSurname", QStringLiteral("Фамилия:"), edAsSurname);
    edAsName = addEdit(gbxAssessed, 50, "edAsName");
    addRow(gbxAssessed, 50, "lblAssessedName", QStringLiteral("Имя:"), edAsName);
    dtAsBirthday = addDate(gbxAssessed, 104, "dtAsBirthday");
    addRow(gbxAssessed, 104, "lblAssessedBirthDate", QStringLiteral("Рождение:"), dtAsBirthday);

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
    // Sideways only when the window was made narrower than the view was built for.
    scrBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrBox->setFocusPolicy(Qt::StrongFocus);
    // A line is a third of a skill row: the usual three lines per wheel notch scroll one row.
    scrBox->verticalScrollBar()->setSingleStep(ViewGeometry::RowPitch / 3);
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
    mnuFileRecentSeparator = mnuFile->addSeparator();
    mnuFileRecentSeparator->setObjectName(QStringLiteral("mnuFileRecentSeparator"));
    for (int i = 0; i < RememberedPlaces::RecentFileCount; ++i) {
        QAction* recent = mnuFile->addAction(QString());
        recent->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, i] { mnuFileRecentClick(i); });
        mnuFileRecent.append(recent);
    }
    mnuFile->setToolTipsVisible(true);
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("Сохранить"));
    mnuFileSave->setVisible(false);
    mnuFileSave->setEnabled(false);
    mnuFile->addSeparator();
    mnuFileSaveReport = makeAction(mnuFile, "mnuFileSaveReport", QStringLiteral("Сохранить отчет…"));
    mnuFilePrintReport = makeAction(mnuFile, "mnuFilePrintReport", QStringLiteral("Печать отчета…"));
    mnuFileCompare = makeAction(mnuFile, "mnuFileCompare", QStringLiteral("Сравнить с другой оценкой…"));
    connect(makeAction(mnuFile, "mnuFileAssessorPost", QStringLiteral("Организация и должность…")),
            &QAction::triggered, this, [this] { AssessorPostDialog::editFor(this, platform); });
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
    for (QWidget* panel : {pnlMatrixChoice, pnlProfile, pnlMain}) {
        if (panel->isHidden())
            continue;
        const int margin = panel->property(MarginProperty).toInt();
        const QSize design = panel->property(DesignSizeProperty).toSize();
        const QSize frame(2 * margin, 2 * margin);
        panel->move(margin, margin);
        natural = natural.expandedTo(design + frame);
        smallest = smallest.expandedTo((panel == pnlMain ? QuestionScreenSmallestSize : design) + frame);
        any = true;
    }
    if (!any)
        return;
    // The profile screen lies above the question screen when both are visible: it is
    // the one waiting for input.
    pnlProfile->raise();
    const int menuHeight = menuBar()->sizeHint().height();
    AllowMaximise(!pnlMain->isHidden());
    if (pnlMain->isHidden()) {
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
        const QSize clientSize = natural.boundedTo(RoomOnScreen()).expandedTo(smallest);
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
    return current->availableGeometry().size() - frame - QSize(0, menuBar()->sizeHint().height());
}

void TfrmMain::FitQuestionScreen()
{
    if (!m_questionScreenSized)
        return;
    const int margin = pnlMain->property(MarginProperty).toInt();
    pnlMain->resize(client->size() - QSize(2 * margin, 2 * margin));
    LayOutQuestionScreen();
}

void TfrmMain::LayOutQuestionScreen()
{
    const int width = pnlMain->width();
    const int height = pnlMain->height();
    // The buttons keep their place relative to the middle of the screen.
    const int shift = (width - QuestionScreenDesignSize.width()) / 2;
    const int buttonsTop = height - BottomButtonsFromBottom;
    lblStatement->setGeometry(47, 8, width - 55, 25);
    lblQuestion->setGeometry(8, 31, width - 16, 55);
    btnYes->setGeometry(288 + shift, 92, 81, 25);
    btnNo->setGeometry(375 + shift, 92, 82, 25);
    scrBox->setGeometry(8, ScrollBoxTop, width - 16, height - ScrollBoxTop - BelowScrollBox);
    btnPrevious->setGeometry(288 + shift, buttonsTop, 81, 25);
    btnNext->setGeometry(375 + shift, buttonsTop, 82, 25);
    btnReport->setGeometry(463 + shift, buttonsTop, 82, 25);
    btnDebug->setGeometry(width - 99, buttonsTop, 82, 25);
    memLog->setGeometry(184 + shift, 168, 352, 225);
    // The view keeps its panels; the content only follows the scroll box's width.
    FitScrollContent(*this, false);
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

void TfrmMain::mnuFileRecentClick(int index)
{
    if (index < 0 || index >= mnuFileRecent.size())
        return;
    const QString path = mnuFileRecent.at(index)->data().toString();
    if (!path.isEmpty())
        Guarded([this, &path] { OpenRecentMatrix(*this, path); });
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

bool TfrmMain::scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos)
{
    QWidget* area = scrBox->viewport();
    const QPoint local = area->mapFromGlobal(screenPos);
    if (!area->rect().contains(local))
        return false;
    // 0 is the system's way of saying that the wheel scrolls nothing.
    const int lines = platform.wheelScrollLines();
    if (lines == 0)
        return true;
    QScrollBar* bar = scrBox->verticalScrollBar();
    // A notch scrolls the system's lines, a page where it asks for pages, and never less than
    // one skill row: a notch that moves a third of a row leaves the assessor where they were.
    const int distance =
        std::max(lines < 0 ? bar->pageStep() : lines * bar->singleStep(), ViewGeometry::RowPitch);
    bar->setValue(bar->value() + (wheelDelta > 0 ? -distance : distance));
    return true;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The question screen follows the window; the view keeps its panels until it is built
        // again, the content only widens to fill the scroll box.
        if (watched == client)
            FitQuestionScreen();
        else if (watched == scrBox->viewport())
            FitScrollContent(*this, false);
    }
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
