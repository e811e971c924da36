// The two file commands: creating an assessment file from the template and opening an
// existing one. A command that does not get through leaves the file in use, its
// connection, the screens and any rating view exactly as they were.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "dateeditor.h"
#include "unprivileged.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the main window through scripted file dialogs and looks at what the create and open
// commands leave behind on disk, on screen and in the message list. A test queues the dialog's
// answer, or hands a path to app->create() or app->open(), and then reads the messages the
// scripted platform collected. The failure tests take a WindowState just before the command and
// compare it with a second one just after, so their setup, app->show() included, has to be
// finished before the first snapshot. Tests that need something to lose begin with
// startWithViewOnScreen().
const QString CreateFailed = QStringLiteral("Не удалось создать новую матрицу!");
const QString OpenFailed = QStringLiteral("Не удалось открыть матрицу!");

// Question 1, answered yes in the template, shows a view of two fields.
FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("A_"))
        .question(QStringLiteral("2"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("1"));
    // Three skills but two different field numbers, 12, 12 and 13, which is why the view has two
    // panels. startWithViewOnScreen() counts on those two, and the bad file test reads its comment
    // back under field 12, so these numbers change together with those checks.
    q.skill(QStringLiteral("1"), 12, 1).skill(QStringLiteral("1"), 12, 2).skill(QStringLiteral("1"), 13, 4);
    q.skill(QStringLiteral("2"), 20, 9);
    return q;
}

// The create command's failure: its fixed sentence, and on the next line why.
void verifyCreateFailed(const QList<ScriptedPlatform::Message>& messages, const QString& reason)
{
    // QCOMPARE returns from the function on a mismatch, so the count is checked before messages[0]
    // is read, and the line count before lines[1]. One message in all also means that nothing was
    // reported before the command, neither at start nor by an earlier create.
    QCOMPARE(messages.size(), 1);
    const QStringList lines = messages[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], CreateFailed);
    // Only a part of the reason is looked for, so the wording around it may change; the whole line
    // is printed when the part is not there.
    QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
    QCOMPARE(messages[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(messages[0].icon, Platform::Icon::Error);
}

// Gives an empty array for a missing file, a folder and an empty file alike. Equal bytes therefore
// do not show that a file exists, and callers that care check that separately.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything a failed file command must leave alone.
struct WindowState
{
    QString userDbPath;
    QString connectedPath;
    bool connected = false;
    bool choiceVisible = false;
    bool profileVisible = false;
    bool mainVisible = false;
    QString quid;
    QStringList profileTexts;
    // A QPointer turns null when its frame is destroyed, so an old snapshot can be compared after
    // the view is gone without touching freed memory.
    QList<QPointer<QFrame>> panels;
    // Runs parallel to panels: a holder without a comment box adds an empty string, so the same
    // index means the same holder in both lists.
    QStringList comments;

    static WindowState of(const TfrmMain& form)
    {
        // The driver takes a pointer to a form it may change, hence the cast; this function only
        // reads through it.
        const WindowDriver ui(const_cast<TfrmMain*>(&form));
        WindowState s;
        s.userDbPath = ui.openFile();
        s.connected = ui.controller()->isFileOpen();
        s.connectedPath = ui.openFile();
        // isVisible() is true only while the window itself is shown too. A snapshot taken before
        // app->show() would hold false for all three screens and could not tell one from another.
        s.choiceVisible = ui.widget(QStringLiteral("pnlMatrixChoice"))->isVisible();
        s.profileVisible = ui.widget(QStringLiteral("pnlProfile"))->isVisible();
        s.mainVisible = ui.widget(QStringLiteral("pnlMain"))->isVisible();
        s.quid = ui.label(QStringLiteral("lblQUID"))->text();
        // The order of this list is the order in profileTexts, so a text that moved from one field
        // to another counts as a change too.
        for (const QLineEdit* edit :
             {ui.lineEdit(QStringLiteral("edResSurname")), ui.lineEdit(QStringLiteral("edResName")),
              ui.lineEdit(QStringLiteral("edResPatronymic")), ui.lineEdit(QStringLiteral("edAsSurname")),
              ui.lineEdit(QStringLiteral("edAsName"))})
            s.profileTexts.append(edit->text());
        for (const TFieldHolder& holder : ui.FieldHolders()) {
            s.panels.append(holder.Panel);
            s.comments.append(holder.memComment ? holder.memComment->toPlainText() : QString());
        }
        return s;
    }
};

// Checks field by field instead of with one equality, so that a failure names the value that
// differs. The later snapshot comes first, as QCOMPARE takes the actual value before the expected
// one.
void compareStates(const WindowState& now, const WindowState& before)
{
    QCOMPARE(now.userDbPath, before.userDbPath);
    QCOMPARE(now.connected, before.connected);
    QCOMPARE(now.connectedPath, before.connectedPath);
    QCOMPARE(now.choiceVisible, before.choiceVisible);
    QCOMPARE(now.profileVisible, before.profileVisible);
    QCOMPARE(now.mainVisible, before.mainVisible);
    QCOMPARE(now.quid, before.quid);
    QCOMPARE(now.profileTexts, before.profileTexts);
    // Equal sizes are needed before the loop, which uses one index for both lists.
    QCOMPARE(now.panels.size(), before.panels.size());
    for (int i = 0; i < now.panels.size(); ++i) {
        QVERIFY2(!now.panels.at(i).isNull(), "a panel of the view was freed");
        // The same frames are wanted, not equal ones. Had the view been rebuilt with the same
        // texts, the pointers in the earlier snapshot would have turned null while the later ones
        // point to new frames, and this comparison would fail.
        QCOMPARE(now.panels.at(i).data(), before.panels.at(i).data());
    }
    QCOMPARE(now.comments, before.comments);
}

} // namespace

class TestFileCommands : public WindowTestCase
{
    Q_OBJECT

private slots:

    void dialogsAreSetUpEachTime();
    void cancelledCreateChangesNothing();
    void createCopiesTheTemplateAndShowsAnEmptyProfile();
    void createAddsTheDefaultExtension();
    void createNeverOverwritesAnExistingFile();
    void createWithoutTemplateCreatesNothing();
    void createIntoAMissingFolderCreatesNothing();
    void createInAReadOnlyFolderSaysWhy();
    void createFromABrokenTemplateLeavesNoFile();
    void cancelledOpenShowsItsMessageOnly();
    void openShowsTheStoredProfile();
    void badFileLeavesEverythingAsItWas_data();
    void badFileLeavesEverythingAsItWas();
    void profileCoversTheQuestionScreenBehindIt();

private:
    void prepare() override;
    // The question screen of good.tlv with the view of question 1 on screen and a comment
    // typed into its first field panel.
    void startWithViewOnScreen();
};

void TestFileCommands::prepare()
{
    // The tests count on these files being there when they begin: one removes Template.dat,
    // another overwrites it, and others copy it.
    questionnaire().writeInto(app->dir());
}

void TestFileCommands::startWithViewOnScreen()
{
    FixtureQuestionnaire q = questionnaire();
    q.answeredYes.insert(QStringLiteral("1"));
    // The template has to be rewritten with the yes answer before the assessment is started,
    // because a new file is a byte copy of the template. Written later, the answer would not reach
    // good.tlv and question 1 would come up without its view.
    q.writeTemplate(app->path(QStringLiteral("Template.dat")));
    app->startNewAssessment(QStringLiteral("good.tlv"));
    // Makes sure that the view is really there before its first holder is used on the next line.
    QCOMPARE(app->ui().FieldHolders().size(), 2);
    typeText(app->ui().FieldHolders()[0].memComment, QStringLiteral("набранный комментарий"));
    // From here on a message count of 1 means the one message of the command under test.
    app->platform.clearMessages();
}

void TestFileCommands::dialogsAreSetUpEachTime()
{
    app->show();
    // An answer serves one dialog, so it is queued anew before each command. No value stands for a
    // dialog the user cancelled, which keeps all three commands from touching a file.
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnCreateMatrix"));
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(QStringLiteral("mnuFileOpen"));
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(QStringLiteral("mnuFileCreate"));

    const auto& dialogs = app->platform.dialogs;
    // The indexes below follow the order of the commands: 0 is create by its button, 1 is open by
    // the menu, 2 is create by the menu. The message of the cancelled open is left to
    // cancelledOpenShowsItsMessageOnly().
    QCOMPARE(dialogs.size(), 3);
    for (const auto& dialog : dialogs) {
        QCOMPARE(dialog.settings.filter, QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv"));
        // Never the program's folder: Talvenor/ in the documents folder, made for it.
        QCOMPARE(dialog.settings.initialDir, app->firstFolder());
    }
    QVERIFY(dialogs[0].save);
    QCOMPARE(dialogs[0].settings.title, QStringLiteral("Талвенор: Создать новую"));
    QCOMPARE(dialogs[0].settings.defaultExtension, QStringLiteral("tlv"));
    QVERIFY(!dialogs[1].save);
    QCOMPARE(dialogs[1].settings.title, QStringLiteral("Талвенор: Открыть существующую"));
    QCOMPARE(dialogs[1].settings.defaultExtension, QStringLiteral("usr"));
    QVERIFY(dialogs[2].save);
}

void TestFileCommands::cancelledCreateChangesNothing()
{
    app->show();
    // Listed after show(), so that a file written while the window starts would not be taken for
    // one made by the command. entryList() sorts by name, which makes the two lists comparable as
    // they are.
    const QStringList filesBefore = QDir(app->dir()).entryList(QDir::Files);
    const WindowState before = WindowState::of(*app->form);
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnCreateMatrix"));

    QVERIFY(app->platform.messages.isEmpty());
    compareStates(WindowState::of(*app->form), before);
    QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QCOMPARE(QDir(app->dir()).entryList(QDir::Files), filesBefore);
}

void TestFileCommands::createCopiesTheTemplateAndShowsAnEmptyProfile()
{
    app->show();
    const QString target = app->path(QStringLiteral("new.tlv"));
    app->create(target);

    QVERIFY(app->platform.messages.isEmpty());
    // The new file is the template byte for byte: creating must not write into it, not even a
    // profile row, before the user goes on.
    QCOMPARE(bytesOf(target), bytesOf(app->path(QStringLiteral("Template.dat"))));
    QCOMPARE(app->ui().openFile(), target);
    QVERIFY(app->ui().controller()->isFileOpen());
    QCOMPARE(app->ui().controller()->filePath(), target);
    QCOMPARE(app->ui().controller()->isNewFile(), true);
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    for (const QLineEdit* edit :
         {app->ui().lineEdit(QStringLiteral("edResSurname")), app->ui().lineEdit(QStringLiteral("edResName")),
          app->ui().lineEdit(QStringLiteral("edResPatronymic")),
          app->ui().lineEdit(QStringLiteral("edAsSurname")), app->ui().lineEdit(QStringLiteral("edAsName"))})
        QVERIFY(edit->text().isEmpty());
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), QDate::currentDate());
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), QDate::currentDate());
    // The show step ran: question 1 waits behind the profile.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("1"));
    QVERIFY(!app->ui().button(QStringLiteral("btnPrevious"))->isEnabled());
}

void TestFileCommands::createAddsTheDefaultExtension()
{
    app->show();
    // A bare name is enough here; the checks below expect the file in the test's own folder.
    app->create(QStringLiteral("noext"));
    QVERIFY(app->platform.messages.isEmpty());
    QVERIFY(QFile::exists(app->path(QStringLiteral("noext.tlv"))));
    // The extension becomes part of the one file's name; no second file may be left under the name
    // as it was typed.
    QVERIFY(!QFile::exists(app->path(QStringLiteral("noext"))));
    QCOMPARE(app->ui().openFile(), app->path(QStringLiteral("noext.tlv")));
}

void TestFileCommands::createNeverOverwritesAnExistingFile()
{
    app->show();
    // A file in use and a typed profile give the refused command something to damage. With empty
    // fields in the snapshot, a profile wrongly cleared would look unchanged.
    app->create(QStringLiteral("first.tlv"));
    app->fillProfile(QStringLiteral("уже набрано"));
    const QString existing = app->path(QStringLiteral("existing.tlv"));
    {
        // The block closes the file, so its text is on disk before the command meets it.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a file the assessor keeps");
    }
    const WindowState before = WindowState::of(*app->form);

    app->create(existing);

    verifyCreateFailed(app->platform.messages, QStringLiteral("уже существует"));
    QCOMPARE(bytesOf(existing), QByteArray("a file the assessor keeps"));
    compareStates(WindowState::of(*app->form), before);
}

void TestFileCommands::createWithoutTemplateCreatesNothing()
{
    QVERIFY(QFile::remove(app->path(QStringLiteral("Template.dat"))));
    app->show();
    const WindowState before = WindowState::of(*app->form);
    app->create(QStringLiteral("new.tlv"));

    // The count of one in verifyCreateFailed() also asks that the start without a template stays
    // silent. That differs from a broken template, which is reported at start already.
    verifyCreateFailed(app->platform.messages, QStringLiteral("Template.dat"));
    QVERIFY(!QFile::exists(app->path(QStringLiteral("new.tlv"))));
    compareStates(WindowState::of(*app->form), before);
    QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
}

void TestFileCommands::createIntoAMissingFolderCreatesNothing()
{
    app->show();
    const WindowState before = WindowState::of(*app->form);
    app->create(app->path(QStringLiteral("no such folder/new.tlv")));

    verifyCreateFailed(app->platform.messages, QStringLiteral("не существует"));
    // The missing folder must not be made on the way either.
    QVERIFY(!QDir(app->path(QStringLiteral("no such folder"))).exists());
    compareStates(WindowState::of(*app->form), before);
}

void TestFileCommands::createInAReadOnlyFolderSaysWhy()
{
    // On Unix-like systems permission bits do not stop root, so the refusal this test waits for
    // needs an ordinary user.
    RUN_AS_UNPRIVILEGED_USER();
    const QString folder = app->path(QStringLiteral("read-only"));
    QVERIFY(QDir().mkdir(folder));
    // The execute bit stays, so the folder can still be entered and looked into; only writing is
    // refused.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    app->show();
    const WindowState before = WindowState::of(*app->form);
    app->create(folder + QStringLiteral("/new.tlv"));
    // Write permission comes back before the first check. A failed check returns at once, and the
    // folder would otherwise stay read-only and get in the way of clearing up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    verifyCreateFailed(app->platform.messages, QStringLiteral("нет права на запись в папку"));
    // The message shows the path with the platform's own separators, so the expected path is
    // converted in the same way.
    QVERIFY2(app->platform.messages[0].text.contains(QDir::toNativeSeparators(folder)),
             qPrintable(app->platform.messages[0].text));
    QVERIFY(QDir(folder).isEmpty());
    compareStates(WindowState::of(*app->form), before);
}

void TestFileCommands::createFromABrokenTemplateLeavesNoFile()
{
    {
        QFile broken(app->path(QStringLiteral("Template.dat")));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a database at all");
    }
    // The questionnaire check at start already names the broken template; the command says it
    // again, once.
    app->show();
    // The start has messages of its own here, so they are counted and the command must add exactly
    // one. This is also why verifyCreateFailed(), which wants one message in all, does not fit.
    const qsizetype shownAtStart = app->platform.messages.size();
    const WindowState before = WindowState::of(*app->form);
    app->create(QStringLiteral("new.tlv"));

    QCOMPARE(app->platform.messages.size(), shownAtStart + 1);
    QCOMPARE(app->platform.messages.last().caption, QStringLiteral("Ошибка"));
    QVERIFY2(app->platform.messages.last().text.contains(QStringLiteral("Template.dat")),
             qPrintable(app->platform.messages.last().text));
    // The template can be copied without trouble and fails only as a database, so a copy made on
    // the way must be gone again afterwards.
    QVERIFY(!QFile::exists(app->path(QStringLiteral("new.tlv"))));
    compareStates(WindowState::of(*app->form), before);
}

void TestFileCommands::cancelledOpenShowsItsMessageOnly()
{
    startWithViewOnScreen();
    const WindowState before = WindowState::of(*app->form);
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnOpenMatrix"));

    QCOMPARE(app->platform.messages.size(), 1);
    // Unlike a cancelled create, which is silent, a cancelled open reports that nothing was
    // opened. The text is the fixed sentence alone, with no second line for a reason.
    QCOMPARE(app->platform.messages[0].text, OpenFailed);
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(app->platform.messages[0].icon, Platform::Icon::Error);
    compareStates(WindowState::of(*app->form), before);
}

void TestFileCommands::openShowsTheStoredProfile()
{
    const QString file = app->path(QStringLiteral("stored.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), file));
    // The values go in by the order of the table's columns, so this list follows the layout of
    // Profile. Dates are stored as day.month.year text.
    TestDb::exec(file, QStringLiteral("INSERT INTO Profile VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                  QStringLiteral("01.09.2023"), QStringLiteral("Смирнов"), QStringLiteral("Миша"),
                  QStringLiteral("15.06.2016")});
    app->show();
    app->open(file);

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->ui().openFile(), file);
    QCOMPARE(app->ui().controller()->filePath(), file);
    QCOMPARE(!app->ui().controller()->isNewFile(), true);
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edResSurname"))->text(), QStringLiteral("Петрова"));
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edResName"))->text(), QStringLiteral("Анна"));
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edResPatronymic"))->text(), QStringLiteral("Сергеевна"));
    // "01.09.2023" has to come out as 1 September; with day and month swapped it would be 9
    // January, which is also a valid date and would raise no error.
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), QDate(2023, 9, 1));
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edAsSurname"))->text(), QStringLiteral("Смирнов"));
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edAsName"))->text(), QStringLiteral("Миша"));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), QDate(2016, 6, 15));
}

void TestFileCommands::badFileLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("fileName");
    // How the bad file is made from a copy of the template; "missing", "text" and
    // "folder" make no copy.
    QTest::addColumn<QString>("kind");
    // SQL run on the copy before it is opened; used with the kind "template" alone and empty in
    // the other rows.
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("missing file") << "gone.tlv"
                                  << "missing" << QStringList();
    QTest::newRow("not SQLite") << "letter.tlv"
                                << "text" << QStringList();
    // SQLite takes a file of zero bytes for a new, empty database, so opening it succeeds and the
    // refusal has to come from the missing tables.
    QTest::newRow("empty file") << "empty.tlv"
                                << "empty" << QStringList();
    QTest::newRow("a folder") << "folder.tlv"
                              << "folder" << QStringList();
    // The kind "as is" matches no branch of the test, so the file already in the folder is opened
    // unchanged.
    QTest::newRow("the questionnaire itself") << "Talvenor.db"
                                              << "as is" << QStringList();
    QTest::newRow("no Profile table") << "noprofile.tlv"
                                      << "template" << QStringList{QStringLiteral("DROP TABLE Profile")};
    QTest::newRow("no Yes table") << "noyes.tlv"
                                  << "template" << QStringList{QStringLiteral("DROP TABLE Yes")};
    QTest::newRow("no User table") << "nouser.tlv"
                                   << "template" << QStringList{QStringLiteral("DROP TABLE User")};
    QTest::newRow("no Fields table") << "nofields.tlv"
                                     << "template" << QStringList{QStringLiteral("DROP TABLE Fields")};
    // In this row and the next two the tables are all there and one column is not, so a check of
    // table names alone would let these files through.
    QTest::newRow("no FieldComment column")
        << "nocomment.tlv"
        << "template" << QStringList{QStringLiteral("ALTER TABLE Fields DROP COLUMN FieldComment")};
    QTest::newRow("no AsBirthday column")
        << "nobirthday.tlv"
        << "template" << QStringList{QStringLiteral("ALTER TABLE Profile DROP COLUMN AsBirthday")};
    QTest::newRow("no State column") << "nostate.tlv"
                                     << "template"
                                     << QStringList{QStringLiteral("ALTER TABLE Yes DROP COLUMN State")};
    // Here the layout is whole and a stored value is at fault: February has no day 31, and the
    // text is not in the day.month.year form.
    QTest::newRow("unreadable research date")
        << "baddate.tlv"
        << "template"
        << QStringList{QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', '31 февраля', 'd', 'e', "
                                      "'01.01.2015')")};
    // The research date is a valid one in this row, so the refusal can come only from the birth
    // date, with its month 13 and day 45.
    QTest::newRow("unreadable birth date")
        << "badbirth.tlv"
        << "template"
        << QStringList{QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', '01.01.2024', 'd', 'e', "
                                      "'2015/13/45')")};
}

void TestFileCommands::badFileLeavesEverythingAsItWas()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QStringList, statements);

    // Comes before the bad file is made, since it rewrites Template.dat: copies made below already
    // hold the yes to question 1 and are sound apart from their statements.
    startWithViewOnScreen();
    const QString good = app->ui().openFile();
    const QString bad = app->path(fileName);
    if (kind == QLatin1String("text")) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Дорогая бабушка, пишу тебе из лагеря.\n");
    } else if (kind == QLatin1String("empty")) {
        QFile file(bad);
        // Opening for writing is enough to create the file; nothing is written, so it stays at
        // zero bytes.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(app->dir()).mkdir(fileName));
    } else if (kind == QLatin1String("template")) {
        QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), bad));
        TestDb::execAll(bad, statements);
    }
    // Read before the command, to show afterwards that a refused file was not altered. For the
    // missing file and the folder both readings are empty, and the existence check below does the
    // work.
    const QByteArray badBytes = bytesOf(bad);
    const WindowState before = WindowState::of(*app->form);

    app->open(bad);

    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message message = app->platform.messages[0];
    QCOMPARE(message.caption, QStringLiteral("Ошибка"));
    QCOMPARE(message.icon, Platform::Icon::Error);
    QVERIFY2(message.text.contains(fileName), qPrintable(message.text));
    compareStates(WindowState::of(*app->form), before);
    QCOMPARE(bytesOf(bad), badBytes);
    // SQLite by default creates a database that is not there when it opens one, so a refused open
    // must not leave a new gone.tlv behind.
    QCOMPARE(QFileInfo::exists(bad), kind != QLatin1String("missing"));

    // The good file is still the one connected: leaving the question stores its comment there.
    app->ui().click(QStringLiteral("btnNext"));
    QCOMPARE(
        TestDb::value(good, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 12")).toString(),
        QStringLiteral("набранный комментарий"));
    // Still the one message from the refused open: storing the comment on leaving the question
    // went through without an error of its own.
    QCOMPARE(app->platform.messages.size(), 1);
}

void TestFileCommands::profileCoversTheQuestionScreenBehindIt()
{
    startWithViewOnScreen();
    // Opens the file that is already in use, so the profile appears while a question with its view
    // is on screen.
    app->open(app->ui().openFile());
    QVERIFY(app->platform.messages.isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    // The question screen is put away: nothing of it works under the profile of the file.
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMain"))->isVisible());

    // Where the profile lies, the window shows the profile alone: no question text or
    // button of the screen behind it shows through between its controls.
    QWidget* profile = app->ui().widget(QStringLiteral("pnlProfile"));
    // The profile's rectangle in the window's coordinates, so that both pictures show the same
    // area.
    const QRect area(profile->mapTo(app->form.get(), QPoint(0, 0)), profile->size());
    // Both pictures are brought to one format without transparency, because images of different
    // formats do not compare as equal even when they look the same.
    const QImage seen = app->form->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage alone = profile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Checked first, so that a difference in size is reported as such and not just as unequal
    // pictures.
    QCOMPARE(seen.size(), alone.size());
    QVERIFY(seen == alone);
}

// The Q_OBJECT class is defined in this source file and not in a header, so the code moc generates
// for it has to be included after it; without that the test does not link.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
