// The main window: its screens and their layout, the show step, the close step, the
// menu routes, and what happens when the questionnaire database is missing or broken.

#include "appfixture.h"
#include "assessmentcontroller.h"
#include "storeerror.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "unAbout.h"

namespace {

// Drives the real main window through its screens and checks what the user would see. Each test
// function builds its own AppFixture, so no window, folder or recorded message passes from one
// test to the next. A test first brings the window to a starting screen, then acts through
// WindowDriver, which finds controls by object name, and reads the result from the widgets.
// Message boxes and file dialogs go to the fixture's scripted platform, where they are counted and
// compared; an answer to a file dialog has to be queued before the command that opens it. Expected
// question texts and links are read from the database file instead of being written into the
// tests.
enum Screen { FileChoice, Profile, Questions, QuestionsAndProfile };

// Brings a fresh window to a screen the way the user does.
void reach(AppFixture& f, Screen screen)
{
    // The file is created only after show(), because the profile is reached from the file choice
    // screen. The two question cases leave showing the window to startNewAssessment().
    // QuestionsAndProfile differs from Profile only in its history: both end on the profile panel,
    // but the second file is created when the window already has the question screen's size, which
    // screenLayout checks.
    switch (screen) {
    case FileChoice:
        f.show();
        break;
    case Profile:
        f.show();
        f.create(QStringLiteral("child.tlv"));
        break;
    case Questions:
        f.startNewAssessment();
        break;
    case QuestionsAndProfile:
        // A file command from the question screen puts the question screen away behind the
        // profile, in the question screen's window.
        f.startNewAssessment();
        f.create(QStringLiteral("second.tlv"));
        break;
    }
}

// The column is put into the SQL text with arg(), since a bound parameter can stand for a value
// but not for a column name; only the QUID is bound. Callers must therefore pass a real column
// name, such as the "Next" or "Previous" that the close tests keep in their data rows. A NULL in
// the column comes back as an empty string.
QString question(const AppFixture& f, const QString& column, const QString& quid)
{
    return TestDb::value(f.path(QStringLiteral("Talvenor.db")),
                         QStringLiteral("SELECT %1 FROM Questions WHERE QUID = ?").arg(column), {quid})
        .toString();
}

// Question one is the row with rowid 1, whatever its QUID says, so the tests don't depend on how
// questions are numbered.
QString firstQuestion(const AppFixture& f, const QString& column)
{
    return TestDb::value(f.path(QStringLiteral("Talvenor.db")),
                         QStringLiteral("SELECT %1 FROM Questions WHERE rowid = 1").arg(column))
        .toString();
}

// Hidden entries are listed too, so a stray hidden file shows up as a difference. Sorting by name
// makes lists taken before and after an action comparable whatever order the file system returns.
// The list holds names only and doesn't go into subfolders; changed content has to be caught with
// fileHash().
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A path that can't be opened for reading, such as a missing file, gives an empty array, while an
// existing file of zero bytes gives a full 32-byte hash. Two empty results compare equal, so a
// test that also wants to know whether the file came into being must compare entries() as well.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A separator has no text and becomes an empty string in the list. That is how menuItems can check
// where the separators stand as well as the names and order of the commands.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result.append(WindowDriver::shownText(action->text()));
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// isn't a test itself: it fills the table for the slot of the same name, which then runs once for
// each row. A failed QVERIFY or QCOMPARE returns from the function at once, so later lines may
// rely on what earlier checks established, for example that a list isn't empty before first() is
// called on it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // ---- screens and layout -------------------------------------------------------

    void screenLayout_data()
    {
        // The screen travels as int, so the enum needs no registration as a meta type, and the
        // test casts it back with Screen(screen). The column type and the type streamed into a row
        // must match exactly, hence the int(...) around each enum value.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<QStringList>("visiblePanels");
        QTest::addColumn<int>("margin");
        // The client size is the panel's design size plus the margin on both sides. Here 192 + 2 *
        // 32 = 256 wide and 106 + 2 * 32 = 170 high. With the margin of 8 the profile gives 545 +
        // 16 = 561 by 185 + 16 = 201, and the question panel 769 + 16 = 785 by 473 + 16 = 489. A
        // change to a panel's size has to be made both here and in designSizes.
        QTest::newRow("file choice") << int(FileChoice) << QSize(256, 170)
                                     << QStringList{QStringLiteral("pnlMatrixChoice")} << 32;
        QTest::newRow("profile") << int(Profile) << QSize(561, 201)
                                 << QStringList{QStringLiteral("pnlProfile")} << 8;
        QTest::newRow("questions") << int(Questions) << QSize(785, 489)
                                   << QStringList{QStringLiteral("pnlMain")} << 8;
        // The one row where the client area doesn't follow from the visible panel: the profile
        // keeps its 545 by 185 at (8, 8), while the window stays at the 785 by 489 of the question
        // screen.
        QTest::newRow("profile in the question screen's window")
            << int(QuestionsAndProfile) << QSize(785, 489) << QStringList{QStringLiteral("pnlProfile")} << 8;
    }

    // The window wraps its visible panels with their margins and stands centred on the
    // available area of its screen after every screen change. Only the question screen can
    // then be resized.
    void screenLayout()
    {
        QFETCH(int, screen);
        QFETCH(QSize, clientSize);
        QFETCH(QStringList, visiblePanels);
        QFETCH(int, margin);
        AppFixture f;
        reach(f, Screen(screen));
        QVERIFY(f.platform.messages.isEmpty());
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);

        const QMap<QString, QSize> designSizes = {{QStringLiteral("pnlMatrixChoice"), QSize(192, 106)},
                                                  {QStringLiteral("pnlProfile"), QSize(545, 185)},
                                                  {QStringLiteral("pnlMain"), QSize(769, 473)}};
        // All three panels are visited, not just the expected one, so a panel left visible from an
        // earlier screen fails the row. Position and size are compared only for a visible panel.
        for (QWidget* panel :
             {ui.widget(QStringLiteral("pnlMatrixChoice")), ui.widget(QStringLiteral("pnlProfile")),
              ui.widget(QStringLiteral("pnlMain"))}) {
            const bool expectedVisible = visiblePanels.contains(panel->objectName());
            QCOMPARE(panel->isVisible(), expectedVisible);
            if (expectedVisible) {
                QCOMPARE(panel->pos(), QPoint(margin, margin));
                QCOMPARE(panel->size(), designSizes.value(panel->objectName()));
            }
        }

        // The client area must start directly under the menu bar, at the window's left edge. The
        // heights of the menu bar and status bar are read from the live widgets because they
        // depend on style and font; only the client size is a fixed number.
        QCOMPARE(form.centralWidget()->size(), clientSize);
        QCOMPARE(form.centralWidget()->mapTo(&form, QPoint(0, 0)), QPoint(0, form.menuBar()->height()));
        // The status line below the client area.
        QCOMPARE(form.size(), QSize(clientSize.width(), clientSize.height() + form.menuBar()->height() +
                                                            form.statusBar()->height()));
        // A resizable window has a minimum below its current size in both directions and
        // QWIDGETSIZE_MAX, Qt's value for no limit, as its maximum. The profile shown in the
        // question screen's window counts as resizable too, since it keeps that window.
        if (screen == Questions || screen == QuestionsAndProfile) {
            QVERIFY(form.minimumSize().width() < form.width() && form.minimumSize().height() < form.height());
            QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        } else {
            // Minimum and maximum both equal to the current size are what stop the user from
            // dragging the border.
            QCOMPARE(form.minimumSize(), form.size());
            QCOMPARE(form.maximumSize(), form.size());
        }

        // The frame is centred, title bar and borders included, not just the client area.
        // QRect::center() works in whole pixels, so a small rounding difference is accepted. The
        // limit is on the sum of both distances: 1 pixel off in each direction passes (1 + 1 = 2),
        // 2 and 1 does not.
        const QPoint desktopCentre = form.screen()->availableGeometry().center();
        const QPoint offset = form.frameGeometry().center() - desktopCentre;
        QVERIFY2(
            offset.manhattanLength() <= 2,
            qPrintable(QStringLiteral("window centre is off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    void onlyTheQuestionScreenCanBeMaximised_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("grows");
        QTest::newRow("file choice") << int(FileChoice) << false;
        QTest::newRow("profile") << int(Profile) << false;
        QTest::newRow("questions") << int(Questions) << true;
    }

    void onlyTheQuestionScreenCanBeMaximised()
    {
        QFETCH(int, screen);
        QFETCH(bool, grows);
        AppFixture f;
        reach(f, Screen(screen));
        // windowHandle() is null until the native window has been created, so the window has to be
        // shown by reach() first. The flags are then compared with the widget's own, because a
        // change made on only one of the two would leave them out of step.
        const Qt::WindowFlags flags = f.form->windowHandle()->flags();
        QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), grows);
        QCOMPARE(f.form->windowFlags(), flags);
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        const QSize before = f.form->size();
        f.form->showMaximized();
        // The window system may apply the maximised size some time after showMaximized() returns,
        // so the growing case polls until the frame fills the available area. The fixed screens
        // have no such event to wait for; they are given a short pause and must still have the
        // size noted before the call.
        if (grows) {
            const QRect area = f.form->screen()->availableGeometry();
            QTRY_COMPARE(f.form->frameGeometry().size(), area.size());
        } else {
            // Given time to arrive, a maximised state would show by now.
            QTest::qWait(50);
            QCOMPARE(f.form->size(), before);
            QVERIFY(!f.form->isMaximized());
        }
    }

    void controlsAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // Geometry is relative to the control's parent widget, not to the window: btnCreateMatrix
        // at (14, 24) is measured inside its own parent. The text column is compared only for push
        // buttons and group boxes, so the empty text in the other rows checks nothing.
        QTest::newRow("gbxMatrixChoice") << "gbxMatrixChoice" << QRect(8, 4, 177, 95) << "Талвенор";
        QTest::newRow("btnCreateMatrix") << "btnCreateMatrix" << QRect(14, 24, 147, 25) << "Создать новую";
        QTest::newRow("btnOpenMatrix") << "btnOpenMatrix" << QRect(14, 55, 147, 25) << "Открыть существующую";
        QTest::newRow("lblQUID") << "lblQUID" << QRect(8, 8, 33, 25) << "";
        QTest::newRow("lblStatement") << "lblStatement" << QRect(47, 8, 714, 25) << "";
        QTest::newRow("lblQuestion") << "lblQuestion" << QRect(8, 31, 753, 55) << "";
        QTest::newRow("btnYes") << "btnYes" << QRect(288, 92, 81, 25) << "Да";
        QTest::newRow("btnNo") << "btnNo" << QRect(375, 92, 82, 25) << "Нет";
        QTest::newRow("scrBox") << "scrBox" << QRect(8, 123, 753, 309) << "";
        QTest::newRow("btnPrevious") << "btnPrevious" << QRect(288, 438, 81, 25) << "Предыдущий";
        QTest::newRow("btnNext") << "btnNext" << QRect(375, 438, 82, 25) << "Следующий";
        QTest::newRow("btnReport") << "btnReport" << QRect(463, 438, 82, 25) << "Отчет";
        QTest::newRow("btnDebug") << "btnDebug" << QRect(670, 438, 82, 25) << "Debug";
        QTest::newRow("memLog") << "memLog" << QRect(184, 168, 352, 225) << "";
    }

    void controlsAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        AppFixture f;
        f.show();
        // findChild() also finds hidden children, so the controls of the question screen can be
        // checked here although only the file choice screen is shown.
        auto* control = f.form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(WindowDriver::shownText(button->text()), text);
        if (auto* box = qobject_cast<QGroupBox*>(control))
            QCOMPARE(box->title(), text);
        // QFont::family() returns the family that was asked for, not the one the system
        // substituted, so this holds on a machine without Tahoma. pixelSize() returns -1 for a
        // font set in points, so the next check also requires the size to have been given in
        // pixels.
        QCOMPARE(control->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(control->font().pixelSize(), 11);
        const bool bold = name == QLatin1String("lblQUID") || name == QLatin1String("lblStatement");
        QCOMPARE(control->font().bold(), bold);
    }

    void questionScreenTabOrder()
    {
        AppFixture f;
        f.startNewAssessment();
        const QStringList expected = {"scrBox",      "btnYes",   "btnNo",  "btnNext",
                                      "btnPrevious", "btnDebug", "memLog", "btnReport"};
        QStringList order;
        // The focus chain is a ring, so the walk starts at scrBox and ends when it comes round to
        // it again. It also passes through widgets nobody listed, such as labels and inner parts
        // of the scroll area, which are filtered out by name. Hidden and disabled widgets stay in
        // the chain, so every expected name has to turn up whether or not the control can be used
        // at that moment.
        QWidget* widget = f.ui().scrollArea(QStringLiteral("scrBox"));
        do {
            if (expected.contains(widget->objectName()) && !order.contains(widget->objectName()))
                order.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != f.ui().scrollArea(QStringLiteral("scrBox")));
        QCOMPARE(order, expected);
    }

    // ---- the show step --------------------------------------------------------------

    void showStepPutsQuestionOneOnScreen_data()
    {
        QTest::addColumn<int>("when");
        // The number selects both the way to the show step and, further down, the expected window
        // title: titles.at(0) has no file name, titles.at(1) has child.tlv and titles.at(2)
        // second.tlv.
        QTest::newRow("first show") << 0;
        QTest::newRow("shown again on the third question") << 1;
        QTest::newRow("file command on the third question") << 2;
    }

    // Whatever was on screen, the show step brings question 1 (rowid 1) with the
    // answer buttons and "next" enabled and "previous" disabled.
    void showStepPutsQuestionOneOnScreen()
    {
        QFETCH(int, when);
        AppFixture f;
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        if (when == 0) {
            f.show();
        } else {
            f.startNewAssessment();
            ui.click(QStringLiteral("btnNext"));
            ui.click(QStringLiteral("btnNext"));
            // Without this check the rows that start on the third question could pass with a show
            // step that leaves the question alone.
            QVERIFY(ui.label(QStringLiteral("lblQUID"))->text() != firstQuestion(f, QStringLiteral("QUID")));
            // The title and the three buttons are put into a wrong state on purpose, so the checks
            // below pass only if the show step sets them again. "Previous" needs no such
            // preparation: two moves forward have enabled it, and the show step has to disable it.
            form.setWindowTitle(QString());
            ui.button(QStringLiteral("btnYes"))->setEnabled(false);
            ui.button(QStringLiteral("btnNo"))->setEnabled(false);
            ui.button(QStringLiteral("btnNext"))->setEnabled(false);
            QVERIFY(ui.button(QStringLiteral("btnPrevious"))->isEnabled());
            if (when == 1) {
                form.hide();
                form.show();
            } else {
                // Creating a second file leads to the profile, so the question panel isn't visible
                // in this row. Its labels and buttons are checked all the same: question 1 has to
                // be in place behind the profile.
                f.create(QStringLiteral("second.tlv"));
                QVERIFY(ui.widget(QStringLiteral("pnlProfile"))->isVisible());
            }
        }
        QCOMPARE(f.platform.messageTexts(), QStringList());
        // The caption alone while no file is open; then the open file's name before it.
        const QStringList titles{QStringLiteral("Talvenor v3.1.0a"),
                                 QStringLiteral("child.tlv — Talvenor v3.1.0a"),
                                 QStringLiteral("second.tlv — Talvenor v3.1.0a")};
        QCOMPARE(form.windowTitle(), titles.at(when));
        QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), firstQuestion(f, QStringLiteral("QUID")));
        QCOMPARE(ui.label(QStringLiteral("lblStatement"))->text(),
                 firstQuestion(f, QStringLiteral("Statement")));
        QCOMPARE(ui.label(QStringLiteral("lblQuestion"))->text(),
                 firstQuestion(f, QStringLiteral("Question")));
        QVERIFY(ui.button(QStringLiteral("btnYes"))->isEnabled());
        QVERIFY(ui.button(QStringLiteral("btnNo"))->isEnabled());
        QVERIFY(ui.button(QStringLiteral("btnNext"))->isEnabled());
        QVERIFY(!ui.button(QStringLiteral("btnPrevious"))->isEnabled());
    }

    // ---- the close step --------------------------------------------------------------

    void closeStepChoosesTheMove_data()
    {
        QTest::addColumn<int>("movesBefore");
        QTest::addColumn<bool>("nextDisabled");
        QTest::addColumn<QString>("link");
        // The link is the name of a column in Questions. The test looks up that column for the
        // question on screen to learn where the close step should land, so the same word states
        // both the move and its target.
        QTest::newRow("first question: next") << 0 << false << "Next";
        QTest::newRow("first question, next disabled: next all the same") << 0 << true << "Next";
        QTest::newRow("third question: previous") << 2 << false << "Previous";
        QTest::newRow("third question, next disabled: previous") << 2 << true << "Previous";
    }

    // Closing performs "previous" when that button is enabled, otherwise "next",
    // whatever the state of "next"; then the window closes.
    void closeStepChoosesTheMove()
    {
        QFETCH(int, movesBefore);
        QFETCH(bool, nextDisabled);
        QFETCH(QString, link);
        AppFixture f;
        f.startNewAssessment();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        for (int i = 0; i < movesBefore; ++i)
            ui.click(QStringLiteral("btnNext"));
        // Confirms the starting point the row relies on: with no moves "previous" is disabled,
        // after two moves it is enabled. The state of "next" is then forced, to show that it has
        // no influence on the choice.
        QCOMPARE(ui.button(QStringLiteral("btnPrevious"))->isEnabled(), movesBefore > 0);
        ui.button(QStringLiteral("btnNext"))->setEnabled(!nextDisabled);
        // The target has to be read before the window closes, because closing changes lblQUID. In
        // the third row, for example, two clicks on "next" lead to the third question, and the
        // value of its Previous column must be the label's text after the close. An empty target
        // is rejected, since it would match an empty label and prove nothing.
        const QString expected = question(f, link, ui.label(QStringLiteral("lblQUID"))->text());
        QVERIFY(!expected.isEmpty());

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), expected);
        QCOMPARE(f.platform.messageTexts(), QStringList());
    }

    void closeStepStoresTheCommentsOnScreen_data()
    {
        QTest::addColumn<bool>("atEndMark");
        QTest::newRow("the move leaves the question") << false;
        QTest::newRow("the move stops at the first question's end mark") << true;
    }

    void closeStepStoresTheCommentsOnScreen()
    {
        QFETCH(bool, atEndMark);
        AppFixture f;
        const QString file = f.startNewAssessment();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        if (atEndMark) {
            // Back on question 1 by "previous", which stays enabled until it meets the end mark.
            ui.click(QStringLiteral("btnNext"));
            ui.click(QStringLiteral("btnPrevious"));
            QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), firstQuestion(f, QStringLiteral("QUID")));
            QVERIFY(ui.button(QStringLiteral("btnPrevious"))->isEnabled());
            // Pins what this row depends on: question 1 has the end mark "A_" as its Previous
            // link. If it linked to another question, the close step would leave the question and
            // this row would only repeat the first one.
            QCOMPARE(firstQuestion(f, QStringLiteral("Previous")), QStringLiteral("A_"));
        }
        ui.click(QStringLiteral("btnYes"));
        QVERIFY2(!ui.FieldHolders().isEmpty(), "question 1 lists no skills");
        // The number is copied out before closing, since the close step may move to another
        // question and the fields on screen then belong to that one.
        const int fieldNum = ui.FieldHolders().first().Num;
        const QString comment = QStringLiteral("Комментарий, записанный при закрытии");
        ui.type(ui.FieldHolders().first().memComment, comment);

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // The unchanged label shows that the question was not left, and the now disabled button
        // shows that "previous" was really tried and met the end mark. The comment has to be
        // stored even though the move went nowhere.
        if (atEndMark) {
            QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), firstQuestion(f, QStringLiteral("QUID")));
            QVERIFY(!ui.button(QStringLiteral("btnPrevious"))->isEnabled());
        }
        // Read straight from the assessment file after the close, so the comment must have reached
        // the file and not just the program's memory.
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"),
                               {fieldNum})
                     .toString(),
                 comment);
        QCOMPARE(f.platform.messageTexts(), QStringList());
    }

    // Comments that cannot be stored keep the window open once, with a warning, so the
    // assessor can copy them; a second close is not refused again, so the window never
    // traps the user.
    void closeRefusedOnceWhenCommentsCannotBeStored()
    {
        AppFixture f;
        const QString file = f.startNewAssessment();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        ui.click(QStringLiteral("btnYes"));
        QVERIFY(!ui.FieldHolders().isEmpty());
        ui.type(ui.FieldHolders().first().memComment, QStringLiteral("не запишется"));
        // A view over Fields cannot be updated, so every comment write fails.
        TestDb::exec(file, QStringLiteral("ALTER TABLE Fields RENAME TO FieldsStore"));
        // The view carries the old name and the same columns, so reading Fields still works and
        // only writing fails. SQLite refuses to update a view that has no INSTEAD OF trigger.
        TestDb::exec(file, QStringLiteral("CREATE VIEW Fields AS SELECT * FROM FieldsStore"));
        // The button states are set by hand because the close step picks "previous" whenever it is
        // enabled, and on a freshly opened question 1 it is not. "Next" would lead to another
        // question, while the checks below need the comment fields to remain on screen.
        ui.button(QStringLiteral("btnNext"))->setEnabled(false);
        ui.button(QStringLiteral("btnPrevious"))->setEnabled(true);
        // "Previous" on question 1 stops at its end mark, so the view stays on screen.
        f.platform.clearMessages();

        // The first close is refused and gives two boxes in a fixed order: the error from the
        // failed write, then the warning that the comments are not saved. Messages were cleared
        // just before, so the count covers this close alone.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QVERIFY(!ui.FieldHolders().isEmpty());
        QCOMPARE(f.platform.messages.size(), 2);
        QCOMPARE(f.platform.messages.at(0).caption, QStringLiteral("Ошибка"));
        QCOMPARE(f.platform.messages.at(1).caption, QStringLiteral("Внимание"));
        QVERIFY(f.platform.messages.at(1).text.startsWith(QStringLiteral("Комментарии не сохранены")));

        // The database is still not writable at this point. The close succeeds only because it has
        // been refused once already.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    // Whatever stops an action reaches the user as an error box with a Russian sentence;
    // an engine's or library's own words stand in brackets, never alone.
    void failuresReadAsRussianSentences_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("bracketed");
        // Each row gives the kind of object thrown, the beginning of the Russian sentence and the
        // part expected in brackets. An empty third value means that no bracketed text is looked
        // for, not that it must be absent.
        QTest::newRow("out of memory") << "bad_alloc"
                                       << "Не хватает памяти, чтобы выполнить действие."
                                       << "(std::bad_alloc)";
        QTest::newRow("a library's failure") << "runtime_error"
                                             << "Действие прервано непредвиденной ошибкой"
                                             << "(disk controller said no)";
        QTest::newRow("something that is no exception") << "int"
                                                        << "Действие прервано непредвиденной ошибкой"
                                                        << "";
        QTest::newRow("a store's own sentence") << "StoreError"
                                                << "Файл «x.tlv» занят другой программой."
                                                << "";
    }

    void failuresReadAsRussianSentences()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, start);
        QFETCH(QString, bracketed);
        AppFixture f;
        // Guarded() has to catch whatever the action throws and report it by returning false; an
        // exception that got past it would end this test run. The thrown int is not derived from
        // std::exception, so only a catch-all handler can stop it. Any name not tested for in the
        // lambda falls through to the StoreError at its end.
        const bool done = f.form->Guarded([&thrown] {
            if (thrown == QLatin1String("bad_alloc"))
                throw std::bad_alloc();
            if (thrown == QLatin1String("runtime_error"))
                throw std::runtime_error("disk controller said no");
            if (thrown == QLatin1String("int"))
                throw 42;
            throw StoreError(QStringLiteral("Файл «x.tlv» занят другой программой."));
        });
        QVERIFY(!done);
        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message box = f.platform.messages.first();
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.icon, Platform::Icon::Error);
        // Only the beginning is compared, because the library's own words may follow the sentence.
        // The full text is printed if the check fails.
        QVERIFY2(box.text.startsWith(start), qPrintable(box.text));
        if (!bracketed.isEmpty())
            QVERIFY2(box.text.contains(bracketed), qPrintable(box.text));
    }

    void closeWithoutAssessmentFile_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("file choice screen") << 0;
        QTest::newRow("after a cancelled create") << 1;
        QTest::newRow("after a refused open") << 2;
    }

    // With no assessment file there is nothing to store: the window closes at once,
    // moves nothing and touches no file.
    void closeWithoutAssessmentFile()
    {
        QFETCH(int, before);
        AppFixture f;
        f.show();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        if (before == 1) {
            f.platform.answerNextFileDialog(std::nullopt);
            ui.click(QStringLiteral("btnCreateMatrix"));
        } else if (before == 2) {
            // The file is written and closed before the program is asked to open it, so the text
            // is on disk by then. It has a proper .tlv name and the wrong content, so the refusal
            // has to come from reading the file.
            QFile broken(f.path(QStringLiteral("broken.tlv")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not an assessment file");
            broken.close();
            f.open(broken.fileName());
        }
        // Shows that the cancelled dialog was really asked for. If the button had opened none, the
        // queued answer would still be waiting and the row would equal the plain file choice case.
        QVERIFY(f.platform.allAnswersUsed());
        // The snapshot is taken after the preparation, since the refused open may have brought up
        // a box and has added broken.tlv to the folder. What follows compares only what the close
        // itself did.
        const int messagesBefore = f.platform.messages.size();
        const QStringList filesBefore = entries(f.dir());
        const QByteArray contentBefore = fileHash(f.path(QStringLiteral("Talvenor.db")));

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // Question 1 is loaded behind the file choice screen from the start, so a move made by
        // mistake would show in this label or in the "previous" button.
        QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), firstQuestion(f, QStringLiteral("QUID")));
        QVERIFY(!ui.button(QStringLiteral("btnPrevious"))->isEnabled());
        QCOMPARE(f.platform.messages.size(), messagesBefore);
        QVERIFY(!ui.controller()->isFileOpen());
        QCOMPARE(entries(f.dir()), filesBefore);
        QCOMPARE(fileHash(f.path(QStringLiteral("Talvenor.db"))), contentBefore);
    }

    // ---- the menu -----------------------------------------------------------------------

    void menuItems()
    {
        AppFixture f;
        f.show();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        QCOMPARE(texts(form.menuBar()->actions()),
                 (QStringList{QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Отчет"),
                              QStringLiteral("Вид"), QStringLiteral("Помощь")}));
        // The report entry on the menu bar opens no submenu; it is a command by itself, which
        // reportItemRunsTheReportWhateverTheButton triggers directly.
        QVERIFY(!ui.action(QStringLiteral("mnuReport"))->menu());
        QCOMPARE(texts(ui.menu(QStringLiteral("mnuView"))->actions()),
                 QStringList{QStringLiteral("Компактный список")});
        QList<QAction*> fileItems = ui.menu(QStringLiteral("mnuFile"))->actions();
        // The recent files come right after "Открыть", behind a separator of their own; they and
        // that separator come and go with the files used.
        const qsizetype firstRecent = fileItems.indexOf(ui.recentFileItems().first());
        QCOMPARE(fileItems.at(firstRecent - 1), ui.action(QStringLiteral("mnuFileRecentSeparator")));
        QCOMPARE(fileItems.at(firstRecent - 2), ui.action(QStringLiteral("mnuFileOpen")));
        // The recent entries and their separator are taken out of this copy of the list, so the
        // comparison below doesn't depend on how many there are. The menu itself is not changed.
        fileItems.removeIf([&ui](QAction* item) {
            return item == ui.action(QStringLiteral("mnuFileRecentSeparator")) ||
                   ui.recentFileItems().contains(item);
        });
        // The document commands between the file commands and "Выход", set apart by separators.
        QCOMPARE(texts(fileItems),
                 (QStringList{
                     QStringLiteral("Создать"), QStringLiteral("Открыть"), QStringLiteral("Сохранить"),
                     QString(), QStringLiteral("Новая оценка этого ребёнка…"),
                     QStringLiteral("История ребёнка…"), QStringLiteral("Оценки в папке…"), QString(),
                     QStringLiteral("Сохранить отчет…"), QStringLiteral("Печать отчета…"),
                     QStringLiteral("Сравнить с другой оценкой…"), QStringLiteral("Организация и должность…"),
                     QStringLiteral("Экспорт…"), QString(), QStringLiteral("Выход")}));
        QCOMPARE(texts(ui.menu(QStringLiteral("mnuHelp"))->actions()),
                 (QStringList{QStringLiteral("Справка"), QStringLiteral("Как оценивать"),
                              QStringLiteral("Узнать PPI"), QStringLiteral("О программе")}));
    }

    void hiddenItemsStayHiddenOnEveryScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("file choice") << int(FileChoice);
        QTest::newRow("profile") << int(Profile);
        QTest::newRow("questions") << int(Questions);
    }

    // "Справка" is never visible nor enabled and does nothing; every other item is shown on
    // every screen, and those that need an assessment file are enabled once one is open.
    // "Сохранить" stores what is typed on screen without a box or a screen change.
    void hiddenItemsStayHiddenOnEveryScreen()
    {
        QFETCH(int, screen);
        AppFixture f;
        reach(f, Screen(screen));
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        QAction* hidden = ui.action(QStringLiteral("mnuHelpContents"));
        QVERIFY(!hidden->isVisible());
        QVERIFY(!hidden->isEnabled());
        for (QAction* shown :
             {ui.action(QStringLiteral("mnuFileCreate")), ui.action(QStringLiteral("mnuFileOpen")),
              ui.action(QStringLiteral("mnuFileSave")), ui.action(QStringLiteral("mnuFileSaveReport")),
              ui.action(QStringLiteral("mnuFilePrintReport")), ui.action(QStringLiteral("mnuFileCompare")),
              ui.action(QStringLiteral("mnuFileExport")), ui.action(QStringLiteral("mnuFileExit")),
              ui.action(QStringLiteral("mnuReport")), ui.action(QStringLiteral("mnuHelpGetPPI")),
              ui.action(QStringLiteral("mnuHelpAbout"))}) {
            QVERIFY(shown->isVisible());
            // The commands that need an assessment file wait for one.
            const bool needsFile =
                QStringList{QStringLiteral("mnuFileSave"),        QStringLiteral("mnuFileSaveReport"),
                            QStringLiteral("mnuFilePrintReport"), QStringLiteral("mnuFileCompare"),
                            QStringLiteral("mnuFileExport"),      QStringLiteral("mnuReport")}
                    .contains(shown->objectName());
            // Read as: enabled unless the item needs a file and none is open. The report item, for
            // example, is disabled on the file choice screen and enabled on the profile, because a
            // file exists as soon as the profile is shown.
            QCOMPARE(shown->isEnabled(), !needsFile || screen != FileChoice);
        }
        // Both values are taken after reach(), so only the effect of the two saves is compared.
        // Saving twice covers the case where nothing has changed since the last save, and on the
        // file choice screen the item is chosen while it is disabled.
        const int messages = f.platform.messages.size();
        const QString onScreen = ui.label(QStringLiteral("lblQUID"))->text();
        ui.choose(QStringLiteral("mnuFileSave"));
        ui.choose(QStringLiteral("mnuFileSave"));
        QCOMPARE(f.platform.messages.size(), messages);
        QVERIFY(f.platform.dialogs.size() <= 1);
        QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), onScreen);
        QVERIFY(form.isVisible());
    }

    void fileCommandRoutes_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("saveDialog");
        QTest::addColumn<QString>("title");
        QTest::newRow("menu Создать") << "mnuFileCreate" << true << "Талвенор: Создать новую";
        QTest::newRow("button Создать новую") << "btnCreateMatrix" << true << "Талвенор: Создать новую";
        QTest::newRow("menu Открыть") << "mnuFileOpen" << false << "Талвенор: Открыть существующую";
        QTest::newRow("button Открыть существующую")
            << "btnOpenMatrix" << false << "Талвенор: Открыть существующую";
    }

    void fileCommandRoutes()
    {
        QFETCH(QString, sender);
        QFETCH(bool, saveDialog);
        QFETCH(QString, title);
        AppFixture f;
        f.show();
        // The answer must be queued before the command runs, because the dialog is asked for while
        // the command is being carried out. std::nullopt stands for a cancelled dialog, so no file
        // is made and the file choice screen has to remain.
        f.platform.answerNextFileDialog(std::nullopt);
        // The name alone tells a menu item from a button: the search for a QAction gives null for
        // a button's name, and the search for a QPushButton follows. A name that fits neither
        // stops the row instead of letting it pass without a command.
        if (auto* action = f.form->findChild<QAction*>(sender))
            action->trigger();
        else if (auto* button = f.form->findChild<QPushButton*>(sender))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QFAIL("no such menu item or button");
        QCOMPARE(f.platform.dialogs.size(), 1);
        QCOMPARE(f.platform.dialogs.first().save, saveDialog);
        QCOMPARE(f.platform.dialogs.first().settings.title, title);
        QVERIFY(f.platform.allAnswersUsed());
        QVERIFY(f.ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    }

    void exitRunsTheCloseStep_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("file choice screen") << false;
        QTest::newRow("question screen") << true;
    }

    void exitRunsTheCloseStep()
    {
        QFETCH(bool, withFile);
        AppFixture f;
        if (withFile)
            f.startNewAssessment();
        else
            f.show();
        // Taken from the database, so it can be compared after the exit whether or not the label
        // has changed. On a freshly started assessment "previous" is disabled, so the close step
        // that the exit runs must choose "next", as in the first row of closeStepChoosesTheMove.
        const QString first = firstQuestion(f, QStringLiteral("QUID"));
        f.ui().choose(QStringLiteral("mnuFileExit"));
        QVERIFY(!f.form->isVisible());
        // On the question screen the close step moved to the next question first.
        QCOMPARE(f.ui().label(QStringLiteral("lblQUID"))->text(),
                 withFile ? question(f, QStringLiteral("Next"), first) : first);
    }

    void reportItemRunsTheReportWhateverTheButton_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("file choice screen, button not on screen") << false;
        QTest::newRow("question screen, button hidden and disabled") << true;
    }

    void reportItemRunsTheReportWhateverTheButton()
    {
        QFETCH(bool, withFile);
        AppFixture f;
        if (withFile) {
            f.startNewAssessment();
            // Clicking a disabled button from code does nothing in Qt. If the menu item worked by
            // clicking btnReport, no report would appear here, so this shows that the item reaches
            // the report by itself.
            f.ui().button(QStringLiteral("btnReport"))->setEnabled(false);
            f.ui().button(QStringLiteral("btnReport"))->hide();
        } else {
            f.show();
            QVERIFY(!f.ui().button(QStringLiteral("btnReport"))->isVisible());
        }
        f.ui().choose(QStringLiteral("mnuReport"));
        if (withFile) {
            QVERIFY(!f.platform.messages.isEmpty());
            // Only the last box is compared, so other boxes may come before it. No question has
            // been answered in this new assessment, hence the score of 0. The picture is looked
            // for in the fixture's folder, and the other branch checks that it is absent there.
            const ScriptedPlatform::Message last = f.platform.messages.last();
            QCOMPARE(last.caption, QStringLiteral("Уведомление"));
            QCOMPARE(last.text, QStringLiteral("Подсчитано баллов: 0"));
            QVERIFY(QFile::exists(f.path(QStringLiteral("Report.png"))));
        } else {
            // No assessment file yet: the item waits for one, and nothing runs or is written.
            QVERIFY(!f.ui().action(QStringLiteral("mnuReport"))->isEnabled());
            QVERIFY(f.platform.messages.isEmpty());
            QVERIFY(!QFile::exists(f.path(QStringLiteral("Report.png"))));
        }
    }

    void helpItemsRoute()
    {
        AppFixture f;
        f.show();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        ui.choose(QStringLiteral("mnuHelpGetPPI"));
        QCOMPARE(f.platform.messageTexts(), QStringList{QStringLiteral("PPI: 96")});

        bool aboutWasModal = false;
        // Opening the about window blocks in its own event loop until it is closed, so the timer
        // has to be set before the menu item is chosen. It fires inside that loop, notes whether
        // the window is modal and visible, and closes it. Without it the test would hang at the
        // next line. The captured locals are still alive then, as this function has not moved on.
        QTimer::singleShot(0, &form, [&ui, &aboutWasModal] {
            aboutWasModal = QApplication::activeModalWidget() ==
                                ui.template find<TfrmAbout>(QStringLiteral("frmAbout")) &&
                            ui.template find<TfrmAbout>(QStringLiteral("frmAbout"))->isVisible();
            ui.template find<TfrmAbout>(QStringLiteral("frmAbout"))->close();
        });
        ui.choose(QStringLiteral("mnuHelpAbout"));
        QVERIFY(aboutWasModal);
        QVERIFY(!ui.template find<TfrmAbout>(QStringLiteral("frmAbout"))->isVisible());
        // Still the one box from the PPI item: the about window is a window of its own and adds no
        // message.
        QCOMPARE(f.platform.messages.size(), 1);
    }

    // ---- the questionnaire database missing or broken ---------------------------------------

    void contentDatabaseProblem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << 0;
        QTest::newRow("not a database") << 1;
        QTest::newRow("empty file") << 2;
        QTest::newRow("a folder of that name") << 3;
        QTest::newRow("no Questions table") << 4;
        QTest::newRow("Questions without Previous") << 5;
    }

    // The window still opens on the file choice screen; one clear error names the file,
    // and no file is created or changed.
    void contentDatabaseProblem()
    {
        QFETCH(int, kind);
        // The fixture starts without a questionnaire database. The "missing" row relies on this
        // and prepares nothing, and the other rows put their own broken version in its place.
        AppFixture f(false);
        const QString content = f.path(QStringLiteral("Talvenor.db"));
        if (kind == 1 || kind == 2) {
            QFile file(content);
            // For the empty file, opening it for writing is enough: that creates it with zero
            // bytes. SQLite accepts such a file as a valid database without tables, so the problem
            // shows only when Questions is looked for, not on opening. The text file is 23 * 300 =
            // 6900 bytes long and starts with the letters "SQLite", so a check of those letters
            // alone would not reject it.
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == 1)
                file.write(QByteArray("SQLite? no, only text.\n").repeated(300));
        } else if (kind == 3) {
            QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("Talvenor.db")));
        } else if (kind == 4) {
            TestDb::execAll(
                content, {QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                                         "Skill INTEGER, Text TEXT)")});
        } else if (kind == 5) {
            // Everything but the Previous column is there, including a row of data and the Skills
            // table, so nothing else can be the cause of the error.
            TestDb::execAll(
                content, {QStringLiteral(
                              "CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, Next TEXT, "
                              "NoJump TEXT)"),
                          QStringLiteral("INSERT INTO Questions VALUES ('1', 's', 'q', 'C!', 'C!')"),
                          QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                                         "Skill INTEGER, Text TEXT)")});
        }
        // Taken after the broken database is prepared and before the window is shown. For a
        // missing file and for a folder the hash is empty both times, and the list of names has to
        // show that nothing was created.
        const QStringList filesBefore = entries(f.dir());
        const QByteArray contentBefore = fileHash(content);

        f.show();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        // Exactly one box, even though the show step needs several texts from the database. The
        // path is compared with native separators, as the user sees it on the platform in use.
        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message error = f.platform.messages.first();
        QCOMPARE(error.caption, QStringLiteral("Ошибка"));
        QCOMPARE(error.icon, Platform::Icon::Error);
        QVERIFY2(error.text.contains(QDir::toNativeSeparators(content)), qPrintable(error.text));

        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("Talvenor v3.1.0a"));
        QVERIFY(ui.widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
        QCOMPARE(form.centralWidget()->size(), QSize(256, 170));
        QVERIFY(ui.label(QStringLiteral("lblQUID"))->text().isEmpty());
        QVERIFY(ui.label(QStringLiteral("lblStatement"))->text().isEmpty());
        QVERIFY(ui.label(QStringLiteral("lblQuestion"))->text().isEmpty());
        // By default SQLite creates a missing database file when it is opened, so a plain attempt
        // to open it would leave an empty Talvenor.db behind and fail here.
        QCOMPARE(entries(f.dir()), filesBefore);
        QCOMPARE(fileHash(content), contentBefore);
    }

    // Lost while the program runs: the next show step says so and leaves the buttons as
    // they were; a move then fails with an error box, and the window still closes.
    void contentDatabaseLostLater()
    {
        AppFixture f;
        f.startNewAssessment();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        ui.click(QStringLiteral("btnNext"));
        ui.click(QStringLiteral("btnNext"));
        // "Previous" has to be enabled before the database goes. A show step that succeeds
        // disables it, so finding it still enabled afterwards shows that the failed one left the
        // buttons alone.
        QVERIFY(ui.button(QStringLiteral("btnPrevious"))->isEnabled());
        const QString content = f.path(QStringLiteral("Talvenor.db"));
        // On a platform that won't remove a file in use, this also requires that the program
        // doesn't keep the questionnaire database open between actions.
        QVERIFY(QFile::remove(content));

        form.hide();
        form.show();
        QCOMPARE(f.platform.messages.size(), 1);
        QCOMPARE(f.platform.messages.first().caption, QStringLiteral("Ошибка"));
        QVERIFY2(f.platform.messages.first().text.contains(QDir::toNativeSeparators(content)),
                 qPrintable(f.platform.messages.first().text));
        QVERIFY(ui.label(QStringLiteral("lblQUID"))->text().isEmpty());
        QVERIFY(ui.button(QStringLiteral("btnPrevious"))->isEnabled());
        QVERIFY(!QFile::exists(content));

        // With "previous" enabled the close step tries that move, which needs the lost database
        // and adds the second box. Nothing was typed that could be lost, and the failed move must
        // not keep the window open.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(f.platform.messages.size(), 2);
        QCOMPARE(f.platform.messages.last().caption, QStringLiteral("Ошибка"));
        QVERIFY(!QFile::exists(content));
    }
};

// Supplies main() with an application object and runs the class above. The moc output has to be
// included after it, because a class with Q_OBJECT that is defined in a .cpp file gets its
// meta-object code from there.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
