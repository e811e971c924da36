// What the window shows of its state: a new or another file closes the one in use (its
// comments stored) and leaves nothing of its question screen working; the title names the open
// file; the status line says when a change was last stored; the commands that need a file wait
// for one; the question screen comes back where it was left; the file dialogs first open in
// Talvenor/ of the documents folder; an assessment file dropped onto the window opens.
#include "assessmentcontroller.h"
#include "assessmentfilelock.h"
#include "windowtestcase.h"
#include "windowtitle.h"
#include "workflowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTime>
#include <QUrl>
#include <QtTest>

namespace {

// Question 1 answered yes before, with one skill; question 2 without skills.
FixtureQuestionnaire twoQuestions()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("A_"))
        .question(QStringLiteral("2"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("1"));
    q.skill(QStringLiteral("1"), 1, 1);
    q.answeredYes.insert(QStringLiteral("1"));
    return q;
}

const QString Caption = QStringLiteral("Talvenor v3.1.0a");

// The commands of the «Файл» menu and the menu bar that need an assessment file.
const QStringList FileCommands{QStringLiteral("mnuFileExport"), QStringLiteral("mnuFileSaveReport"),
                               QStringLiteral("mnuFilePrintReport"), QStringLiteral("mnuFileCompare"),
                               QStringLiteral("mnuReport")};

// Drops urls onto the window as the desktop does: entered, then dropped. Gives whether the
// window took the drop.
bool drop(QWidget* window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
}

} // namespace

class TestWindowStates : public WindowTestCase
{
    Q_OBJECT

private slots:
    void anotherFileClosesTheOneInUse_data();
    void anotherFileClosesTheOneInUse();
    void titleNamesTheOpenFile();
    void statusLineSaysWhenAChangeWasStored();
    void commandsWaitForAFile();
    void questionScreenComesBackWhereItWasLeft();
    void firstDialogOpensInTheDocumentsFolder_data();
    void firstDialogOpensInTheDocumentsFolder();
    void droppedAssessmentFileOpens();
    void otherDropsAreIgnored_data();
    void otherDropsAreIgnored();

protected:
    void prepare() override { twoQuestions().writeInto(app->dir()); }

private:
    QLabel* stored() const { return app->ui().label(QStringLiteral("lblStored")); }
};

void TestWindowStates::anotherFileClosesTheOneInUse_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("create a new one") << true;
    QTest::newRow("open an existing one") << false;
}

// A report was once made for a new file with an empty profile through the question screen of
// the file before, still working under the new profile.
void TestWindowStates::anotherFileClosesTheOneInUse()
{
    QFETCH(bool, create);
    const QString other = app->startNewAssessment(QStringLiteral("other.tlv"));
    start(twoQuestions(), QStringLiteral("first.tlv"));
    const WindowDriver ui = app->ui();
    QCOMPARE(ui.FieldHolders().size(), 1);
    typeText(ui.FieldHolders().first().memComment, QStringLiteral("набрано в первом"));

    if (create)
        app->create(QStringLiteral("second.tlv"));
    else
        app->open(other);
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));

    // The comment went into its own file, which is closed: no longer marked as in use.
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 1")).toString(),
        QStringLiteral("набрано в первом"));
    QVERIFY(!QFile::exists(AssessmentFileLock::lockPathOf(file)));
    const QString now = create ? app->path(QStringLiteral("second.tlv")) : other;
    QCOMPARE(app->ui().controller()->filePath(), now);
    // The profile of the new file, and nothing of the question screen to click.
    QVERIFY(ui.widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!ui.widget(QStringLiteral("pnlMain"))->isVisible());
    for (const char* name : {"btnYes", "btnNo", "btnNext", "btnPrevious", "btnReport"})
        QVERIFY2(!ui.button(QLatin1String(name))->isVisible(), name);
    QVERIFY(ui.selectors().isEmpty());

    // Its profile stored, the question screen is the new file's.
    if (create)
        app->fillProfile();
    ui.click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QVERIFY(ui.widget(QStringLiteral("pnlMain"))->isVisible());
    QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), QStringLiteral("1"));
    QCOMPARE(ui.FieldHolders().size(), 1);
    QVERIFY(ui.FieldHolders().first().memComment->toPlainText().isEmpty());
}

void TestWindowStates::titleNamesTheOpenFile()
{
    app->show();
    QCOMPARE(app->form->windowTitle(), Caption);
    QCOMPARE(WindowTitle::caption(), Caption);
    app->create(QStringLiteral("Иванов Петя.tlv"));
    QCOMPARE(app->form->windowTitle(), QStringLiteral("Иванов Петя.tlv — ") + Caption);
    app->fillProfile();
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(app->form->windowTitle(), QStringLiteral("Иванов Петя.tlv — ") + Caption);

    // Shown again, the title stays that of the file.
    app->form->hide();
    app->form->show();
    QCOMPARE(app->form->windowTitle(), QStringLiteral("Иванов Петя.tlv — ") + Caption);

    const QString folder = app->path(QStringLiteral("Сидорова"));
    QVERIFY(QDir().mkpath(folder));
    app->create(QDir(folder).filePath(QStringLiteral("Сидорова Аня.tlv")));
    QCOMPARE(app->form->windowTitle(), QStringLiteral("Сидорова Аня.tlv — ") + Caption);
    QVERIFY(app->platform.messages.isEmpty());
}

void TestWindowStates::statusLineSaysWhenAChangeWasStored()
{
    app->show();
    QVERIFY(stored()->text().isEmpty());
    app->create(QStringLiteral("child.tlv"));
    QVERIFY(stored()->text().isEmpty());
    app->fillProfile();
    const QTime before = QTime::currentTime();
    app->ui().click(QStringLiteral("btnNextToMain"));
    const QTime after = QTime::currentTime();
    QVERIFY(stored()->isVisible());
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^Сохранено в (\\d\\d:\\d\\d)$")).match(stored()->text());
    QVERIFY2(said.hasMatch(), qPrintable(stored()->text()));
    QVERIFY(said.captured(1) == before.toString(QStringLiteral("HH:mm")) ||
            said.captured(1) == after.toString(QStringLiteral("HH:mm")));

    // A move that changes nothing stores nothing new; a rating does.
    stored()->clear();
    app->ui().click(QStringLiteral("btnNext"));
    app->ui().click(QStringLiteral("btnPrevious"));
    QVERIFY2(stored()->text().isEmpty(), qPrintable(stored()->text()));
    app->ui().pickRating(app->ui().selectors().first(), 2);
    QVERIFY(stored()->text().startsWith(QStringLiteral("Сохранено в ")));
    // So does a comment that differs from the one stored.
    stored()->clear();
    typeText(app->ui().FieldHolders().first().memComment, QStringLiteral("новое"));
    app->ui().click(QStringLiteral("btnNext"));
    QVERIFY(stored()->text().startsWith(QStringLiteral("Сохранено в ")));

    // «Сохранить» and a change after it: the status line shows one state, the latest.
    app->ui().choose(QStringLiteral("mnuFileSave"));
    QVERIFY2(stored()->text().startsWith(QStringLiteral("Оценки и комментарии сохранены в ")),
             qPrintable(stored()->text()));
    QVERIFY(app->form->statusBar()->currentMessage().isEmpty());
    app->ui().click(QStringLiteral("btnPrevious"));
    app->ui().pickRating(app->ui().selectors().first(), 1);
    QVERIFY2(stored()->text().startsWith(QStringLiteral("Сохранено в ")), qPrintable(stored()->text()));
    QVERIFY(app->form->statusBar()->currentMessage().isEmpty());

    // Another file has stored nothing yet.
    app->create(QStringLiteral("second.tlv"));
    QVERIFY(stored()->text().isEmpty());
    QVERIFY(app->platform.messages.isEmpty());
}

void TestWindowStates::commandsWaitForAFile()
{
    app->show();
    for (const QString& name : FileCommands)
        QVERIFY2(!app->ui().action(name)->isEnabled(), qPrintable(name));
    // Those that need none stay.
    for (const char* name : {"mnuFileCreate", "mnuFileOpen", "mnuFileExit", "mnuFileAssessorPost"})
        QVERIFY2(app->ui().action(QLatin1String(name))->isEnabled(), name);

    app->create(QStringLiteral("child.tlv"));
    for (const QString& name : FileCommands)
        QVERIFY2(app->ui().action(name)->isEnabled(), qPrintable(name));
    app->fillProfile();
    app->ui().click(QStringLiteral("btnNextToMain"));
    for (const QString& name : FileCommands)
        QVERIFY2(app->ui().action(name)->isEnabled(), qPrintable(name));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestWindowStates::questionScreenComesBackWhereItWasLeft()
{
    const QString child = app->startNewAssessment();
    TfrmMain* form = app->form.get();
    const QSize designSize = form->size();
    // Taller, as the offscreen screen of 800 pixels square has room for.
    const QSize given = designSize + QSize(0, 120);
    form->resize(given);
    form->move(5, 7);
    QTest::qWait(50);
    QCOMPARE(form->pos(), QPoint(5, 7));
    QVERIFY(form->close());

    app->restart();
    form = app->form.get();
    // The file choice and profile screens keep their own sizes.
    QCOMPARE(app->ui().widget(QStringLiteral("client"))->size(), QSize(256, 170));
    app->open(child);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QTest::qWait(50);
    QCOMPARE(form->size(), given);
    QCOMPARE(form->pos(), QPoint(5, 7));

    // Closed on another screen, the question screen's place stays the one remembered.
    app->create(QStringLiteral("second.tlv"));
    QVERIFY(form->close());
    app->restart();
    app->open(child);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QTest::qWait(50);
    QCOMPARE(app->form->size(), given);
}

void TestWindowStates::firstDialogOpensInTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("create") << "mnuFileCreate";
    QTest::newRow("open") << "mnuFileOpen";
}

// The program's folder takes files (a build folder does), but a clean build wipes it.
void TestWindowStates::firstDialogOpensInTheDocumentsFolder()
{
    QFETCH(QString, command);
    app->show();
    const QString made = QDir(app->documentsDir()).filePath(QStringLiteral("Talvenor"));
    QVERIFY(QDir(made).removeRecursively());
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(command);
    QCOMPARE(app->platform.dialogs.size(), 1);
    QCOMPARE(app->platform.dialogs.first().settings.initialDir, QDir::toNativeSeparators(made));
    QVERIFY(QFileInfo(made).isDir());
    QVERIFY(app->platform.dialogs.first().settings.initialDir != app->platform.executableDir());
    app->platform.clearMessages();

    // Once a file was chosen somewhere, the dialogs open there.
    const QString child = app->path(QStringLiteral("child.tlv"));
    app->create(child);
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(command);
    QCOMPARE(app->platform.dialogs.last().settings.initialDir, QDir::toNativeSeparators(app->dir()));
}

void TestWindowStates::droppedAssessmentFileOpens()
{
    const QString child = app->startNewAssessment(QStringLiteral("child.tlv"));
    app->create(QStringLiteral("second.tlv"));
    QCOMPARE(app->ui().controller()->filePath(), app->path(QStringLiteral("second.tlv")));

    QVERIFY(drop(app->form.get(), {QUrl::fromLocalFile(child)}));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QCOMPARE(app->ui().openFile(), child);
    QCOMPARE(!app->ui().controller()->isNewFile(), true);
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edAsName"))->text(), QStringLiteral("Иванова"));
    QCOMPARE(app->form->windowTitle(), QStringLiteral("child.tlv — ") + Caption);
    // Listed as any file opened is.
    QCOMPARE(app->ui().recentFileItems().first()->data().toString(), QDir::toNativeSeparators(child));
}

void TestWindowStates::otherDropsAreIgnored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file") << "text";
    QTest::newRow("a folder named .tlv") << "folder";
    QTest::newRow("an assessment file on the web") << "web";
    QTest::newRow("two assessment files at once") << "two";
}

void TestWindowStates::otherDropsAreIgnored()
{
    QFETCH(QString, kind);
    const QString child = app->startNewAssessment(QStringLiteral("child.tlv"));
    const QString text = app->path(QStringLiteral("notes.txt"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    QVERIFY(QDir().mkpath(app->path(QStringLiteral("folder.tlv"))));
    const QList<QUrl> urls = kind == QLatin1String("text") ? QList<QUrl>{QUrl::fromLocalFile(text)}
                             : kind == QLatin1String("folder")
                                 ? QList<QUrl>{QUrl::fromLocalFile(app->path(QStringLiteral("folder.tlv")))}
                             : kind == QLatin1String("web")
                                 ? QList<QUrl>{QUrl(QStringLiteral("https://example.org/child.tlv"))}
                                 : QList<QUrl>{QUrl::fromLocalFile(child), QUrl::fromLocalFile(child)};
    app->create(QStringLiteral("second.tlv"));

    QVERIFY(!drop(app->form.get(), urls));
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->ui().controller()->filePath(), app->path(QStringLiteral("second.tlv")));
}

QTEST_MAIN(TestWindowStates)
#include "tst_windowstates.moc"
