// A window that fits: the question screen grows with the window (more skill rows at once), the
// panels take the new width when the view is built again, and on a 1280 x 800 screen at 100,
// 150 and 200 % every screen opens wholly on the available area, the question screen making
// its scroll box smaller where it must. A scale factor is fixed when the application starts,
// so each one runs in a child process of its own.
#include "childtestrun.h"
#include "questionscreen.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ScaleVariable = QStringLiteral("TALVENOR_TEST_SCALE");
const QSize QuestionClientDesign(785, 489);
const QRect ScrollBoxDesign(8, 123, 753, 309);

// Question 1, answered yes before, lists a dozen skills of one field: more than the scroll
// box shows at its design size.
FixtureQuestionnaire longQuestion()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    for (int i = 1; i <= 12; ++i)
        q.skill(QStringLiteral("1"), 1, 1, QStringLiteral("Навык %1").arg(i));
    q.answeredYes.insert(QStringLiteral("1"));
    return q;
}

// Skill rows whose selector the scroll box shows whole, as it stands.
int wholeRowsInView(const TfrmMain& form)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    const QRect visible = ui.scrollArea(QStringLiteral("scrBox"))->viewport()->rect();
    int rows = 0;
    for (const QComboBox* selector : ui.selectors()) {
        const QRect shown(selector->mapTo(ui.scrollArea(QStringLiteral("scrBox"))->viewport(), QPoint(0, 0)),
                          selector->size());
        if (visible.contains(shown))
            ++rows;
    }
    return rows;
}

// Every control of the question screen inside pnlMain, the scroll box above the buttons.
void verifyQuestionScreenHoldsTogether(const TfrmMain& form)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    const QRect panel = ui.widget(QStringLiteral("pnlMain"))->rect();
    const QList<const QWidget*> controls = {
        ui.label(QStringLiteral("lblQUID")),      ui.label(QStringLiteral("lblStatement")),
        ui.label(QStringLiteral("lblQuestion")),  ui.button(QStringLiteral("btnYes")),
        ui.button(QStringLiteral("btnNo")),       ui.scrollArea(QStringLiteral("scrBox")),
        ui.button(QStringLiteral("btnPrevious")), ui.button(QStringLiteral("btnNext")),
        ui.button(QStringLiteral("btnReport"))};
    for (const QWidget* control : controls)
        QVERIFY2(panel.contains(control->geometry()), qPrintable(control->objectName()));
    QVERIFY(ui.scrollArea(QStringLiteral("scrBox"))->geometry().bottom() <
            ui.button(QStringLiteral("btnNext"))->geometry().top());
    QVERIFY(ui.button(QStringLiteral("btnNo"))->geometry().bottom() <
            ui.scrollArea(QStringLiteral("scrBox"))->geometry().top());
    QVERIFY(QRect(QPoint(0, 0), ui.widget(QStringLiteral("client"))->size())
                .contains(ui.widget(QStringLiteral("pnlMain"))->geometry()));
}

void waitForGeometry()
{
    // The offscreen platform reports geometry changes through the event queue.
    QTest::qWait(50);
}

} // namespace

// ---- in the test process: the enlarged question screen --------------------------------------

class TestWindowFit : public WindowTestCase
{
    Q_OBJECT

private slots:
    void enlargedQuestionScreenShowsMoreRows();
    void panelsTakeTheNewWidthWhenBuiltAgain();
    void aNarrowerWindowScrollsTheViewSideways();
    void maximisedQuestionScreenFillsTheArea();
    void screenSwitchesKeepTheSizeGiven();
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
};

void TestWindowFit::enlargedQuestionScreenShowsMoreRows()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    QCOMPARE(ui.widget(QStringLiteral("client"))->size(), QuestionClientDesign);
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->geometry(), ScrollBoxDesign);
    QCOMPARE(ui.selectors().size(), 12);
    const int rowsBefore = wholeRowsInView(form);
    QVERIFY2(rowsBefore >= 2 && rowsBefore < 12, qPrintable(QString::number(rowsBefore)));
    const int buttonsFromCentre =
        ui.button(QStringLiteral("btnNext"))->x() - ui.widget(QStringLiteral("pnlMain"))->width() / 2;

    // The offscreen screen is 800 pixels square: room for 10 more across, 250 down.
    form.resize(form.width() + 10, form.height() + 250);
    waitForGeometry();
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->size(), ScrollBoxDesign.size() + QSize(10, 250));
    verifyQuestionScreenHoldsTogether(form);
    // 250 pixels more are 3.5 rows more: below the panel's caption line the selectors lie
    // 116, 188, ... pixels down, so the design size shows 2 whole and the larger one 6.
    QCOMPARE(rowsBefore, 2);
    QCOMPARE(wholeRowsInView(form), rowsBefore + 4);
    // The buttons stay centred below the view.
    QCOMPARE(ui.button(QStringLiteral("btnNext"))->x() - ui.widget(QStringLiteral("pnlMain"))->width() / 2,
             buttonsFromCentre);
    QCOMPARE(ui.button(QStringLiteral("btnNext"))->y(), ui.widget(QStringLiteral("pnlMain"))->height() - 35);
}

void TestWindowFit::panelsTakeTheNewWidthWhenBuiltAgain()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    const int builtWidth = ui.FieldHolders().first().Panel->width();
    QCOMPARE(builtWidth, ScrollBoxDesign.width() - 32);

    form.resize(form.width() + 10, form.height());
    waitForGeometry();
    // Until the view is built again it keeps its panels.
    QCOMPARE(ui.FieldHolders().first().Panel->width(), builtWidth);
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->horizontalScrollBar()->maximum(), 0);

    // Built again as the program does it: the yes button is off once the question is answered.
    ui.find<QuestionScreen>(QStringLiteral("pnlMain"))->btnYesClick();
    QVERIFY(app->platform.messages.isEmpty());
    const int panelWidth = ui.scrollArea(QStringLiteral("scrBox"))->width() - 32;
    QCOMPARE(panelWidth, builtWidth + 10);
    for (const TFieldHolder& holder : ui.FieldHolders()) {
        QCOMPARE(holder.Panel->width(), panelWidth);
        for (const TSkill& block : holder.Skills) {
            for (const QComboBox* selector : block.cbxSkills) {
                // The selector keeps its width at the right; the skill text takes the rest.
                QCOMPARE(selector->width(), 156);
                QCOMPARE(selector->geometry().right(), panelWidth - 9);
            }
        }
        QCOMPARE(holder.memComment->width(), panelWidth - 16);
    }
}

// A view built for a wide window stays reachable when the window is made narrow again.
void TestWindowFit::aNarrowerWindowScrollsTheViewSideways()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    const QSize designSize = form.size();
    form.resize(designSize + QSize(10, 0));
    waitForGeometry();
    // Built again as the program does it: the yes button is off once the question is answered.
    ui.find<QuestionScreen>(QStringLiteral("pnlMain"))->btnYesClick();
    form.resize(designSize);
    waitForGeometry();

    QScrollBar* sideways = ui.scrollArea(QStringLiteral("scrBox"))->horizontalScrollBar();
    QVERIFY2(sideways->maximum() > 0,
             qPrintable(QStringLiteral("content %1 wide, view %2")
                            .arg(ui.widget(QStringLiteral("scrContent"))->width())
                            .arg(ui.scrollArea(QStringLiteral("scrBox"))->viewport()->width())));
    QComboBox* selector = ui.selectors().first();
    ui.scrollArea(QStringLiteral("scrBox"))->ensureWidgetVisible(selector, 0, 0);
    const QRect shown(selector->mapTo(ui.scrollArea(QStringLiteral("scrBox"))->viewport(), QPoint(0, 0)),
                      selector->size());
    QVERIFY2(ui.scrollArea(QStringLiteral("scrBox"))->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("selector at %1..%2 of %3")
                            .arg(shown.left())
                            .arg(shown.right())
                            .arg(ui.scrollArea(QStringLiteral("scrBox"))->viewport()->width())));

    // Built again at the narrow size, the view needs no sideways scrolling.
    // Built again as the program does it: the yes button is off once the question is answered.
    ui.find<QuestionScreen>(QStringLiteral("pnlMain"))->btnYesClick();
    QCOMPARE(sideways->maximum(), 0);
}

void TestWindowFit::maximisedQuestionScreenFillsTheArea()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    const int rowsBefore = wholeRowsInView(form);
    form.showMaximized();
    const QRect area = form.screen()->availableGeometry();
    QTRY_COMPARE(form.frameGeometry(), area);
    QCOMPARE(ui.widget(QStringLiteral("client"))->height(),
             form.height() - form.menuBar()->height() - form.statusBar()->height());
    QCOMPARE(ui.widget(QStringLiteral("pnlMain"))->size(),
             ui.widget(QStringLiteral("client"))->size() - QSize(16, 16));
    verifyQuestionScreenHoldsTogether(form);
    QVERIFY(wholeRowsInView(form) > rowsBefore);

    // Back to the size it had.
    form.showNormal();
    QTRY_COMPARE(ui.widget(QStringLiteral("client"))->size(), QuestionClientDesign);
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->geometry(), ScrollBoxDesign);
}

// The assessor's size stays through a file command given on the question screen and the
// profile confirmation that follows; only the first question screen takes the rule's size.
void TestWindowFit::screenSwitchesKeepTheSizeGiven()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    const QSize enlarged = form.size() + QSize(10, 160);
    form.resize(enlarged);
    waitForGeometry();

    app->create(QStringLiteral("second.tlv"));
    QVERIFY(ui.widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(form.size(), enlarged);
    QCOMPARE(ui.widget(QStringLiteral("pnlProfile"))->geometry(), QRect(8, 8, 545, 185));
    app->fillProfile();
    ui.click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(form.size(), enlarged);
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->size(), ScrollBoxDesign.size() + QSize(10, 160));
    const QRect area = form.screen()->availableGeometry();
    QVERIFY(area.contains(form.frameGeometry()));
}

// ---- in child processes: a 1280 x 800 screen at three scale factors -------------------------

void TestWindowFit::fitsTheAvailableArea_data()
{
    QTest::addColumn<QString>("factor");
    QTest::newRow("100 %") << QStringLiteral("1");
    QTest::newRow("150 %") << QStringLiteral("1.5");
    QTest::newRow("200 %") << QStringLiteral("2");
}

void TestWindowFit::fitsTheAvailableArea()
{
    QFETCH(QString, factor);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The offscreen platform takes its screens from a file.
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();

    ChildTestRun child(QStringLiteral("fit"));
    child.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config)
        .setEnv(QStringLiteral("QT_SCALE_FACTOR"), factor)
        .setEnv(ScaleVariable, factor);
    QVERIFY2(child.run(), qPrintable(child.report()));
}

// ---- the child: one scale factor ------------------------------------------------------------

class WindowFitOnScreen : public WindowTestCase
{
    Q_OBJECT

private slots:
    void screenIsTheOneAskedFor();
    void everyScreenLiesWhollyOnTheArea();
    void questionScreenShrinksItsScrollBoxToFit();

private:
    double factor() const { return qEnvironmentVariable("TALVENOR_TEST_SCALE").toDouble(); }
};

void WindowFitOnScreen::screenIsTheOneAskedFor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(screen->devicePixelRatio(), factor());
    QCOMPARE(screen->geometry().width(), qFloor(1280 / factor()));
    QCOMPARE(screen->availableGeometry(), screen->geometry());
}

void WindowFitOnScreen::everyScreenLiesWhollyOnTheArea()
{
    longQuestion().writeInto(app->dir());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto verifyOnArea = [&form, &area](const char* screen) {
        waitForGeometry();
        const QString where = QStringLiteral("%1: window %2,%3 %4x%5 on %6x%7")
                                  .arg(QLatin1String(screen))
                                  .arg(form.frameGeometry().x())
                                  .arg(form.frameGeometry().y())
                                  .arg(form.frameGeometry().width())
                                  .arg(form.frameGeometry().height())
                                  .arg(area.width())
                                  .arg(area.height());
        QVERIFY2(area.contains(form.frameGeometry()), qPrintable(where));
        // Centred where there is room to spare.
        QVERIFY2((form.frameGeometry().center() - area.center()).manhattanLength() <= 2, qPrintable(where));
    };

    app->show();
    verifyOnArea("file choice");
    QCOMPARE(ui.widget(QStringLiteral("client"))->size(), QSize(256, 170));
    app->create(QStringLiteral("child.tlv"));
    verifyOnArea("profile");
    QCOMPARE(ui.widget(QStringLiteral("client"))->size(), QSize(561, 201));
    app->fillProfile();
    ui.click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());
    verifyOnArea("questions");
    verifyQuestionScreenHoldsTogether(form);
}

void WindowFitOnScreen::questionScreenShrinksItsScrollBoxToFit()
{
    start(longQuestion());
    TfrmMain& form = *app->form;
    const WindowDriver ui(&form);
    waitForGeometry();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize frame = form.frameGeometry().size() - form.size();
    const bool designFits = QuestionClientDesign.width() + frame.width() <= area.width() &&
                            QuestionClientDesign.height() + form.menuBar()->height() +
                                    form.statusBar()->height() + frame.height() <=
                                area.height();
    if (factor() == 2)
        QVERIFY2(!designFits, "at 200 % the design size does not fit a 1280 x 800 screen");
    if (designFits) {
        QCOMPARE(ui.widget(QStringLiteral("client"))->size(), QuestionClientDesign);
        QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->geometry(), ScrollBoxDesign);
    } else {
        QVERIFY(ui.scrollArea(QStringLiteral("scrBox"))->width() < ScrollBoxDesign.width());
        QVERIFY(ui.scrollArea(QStringLiteral("scrBox"))->height() < ScrollBoxDesign.height());
        // The window takes all the room there is.
        QCOMPARE(form.frameGeometry().height(), area.height());
        QCOMPARE(form.frameGeometry().width(), area.width());
    }
    verifyQuestionScreenHoldsTogether(form);
    // At least one skill row shows, and the view built for the smaller box fits it sideways:
    // every selector can be reached without scrolling to the side.
    QVERIFY(wholeRowsInView(form) >= 1);
    QCOMPARE(ui.scrollArea(QStringLiteral("scrBox"))->horizontalScrollBar()->maximum(), 0);
    for (const QComboBox* selector : ui.selectors())
        QVERIFY(
            selector->mapTo(ui.scrollArea(QStringLiteral("scrBox"))->viewport(), QPoint(selector->width(), 0))
                .x() <= ui.scrollArea(QStringLiteral("scrBox"))->viewport()->width());
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (ChildTestRun::childCase() == QLatin1String("fit")) {
        WindowFitOnScreen child;
        return QTest::qExec(&child, argc, argv);
    }
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
