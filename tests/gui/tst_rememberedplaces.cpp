// What the file commands remember between runs: the file dialogs open in the folder a file was
// last chosen in, and the «Файл» menu lists the five assessment files used most recently,
// most recent first, each once; a listed file that is gone leaves the list with a message.
#include "assessmentcontroller.h"
#include "windowtestcase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QtTest>

namespace {

FixtureQuestionnaire oneQuestion()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1);
    return q;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestRememberedPlaces : public WindowTestCase
{
    Q_OBJECT

private slots:
    void dialogsOpenInTheLastFolderUsed();
    void aFolderThatIsGoneIsForgotten();
    void menuListsTheFiveMostRecentFiles();
    void choosingARecentFileOpensIt();
    void aRecentFileThatIsGoneLeavesTheList();
    void aRefusedFileIsNotListed();
    void menuTextKeepsAmpersands();

protected:
    void prepare() override { oneQuestion().writeInto(app->dir()); }

private:
    // A new assessment file made in folder (a subfolder of the program's, made when missing)
    // through the create command, its profile filled.
    QString createIn(const QString& folder, const QString& name);
    // Items of the recent-file list as the menu shows them: their paths.
    QStringList listedFiles() const;
};

QString TestRememberedPlaces::createIn(const QString& folder, const QString& name)
{
    const QString path = QDir(app->path(folder)).filePath(name);
    QDir().mkpath(app->path(folder));
    app->create(path);
    app->fillProfile();
    return path;
}

QStringList TestRememberedPlaces::listedFiles() const
{
    QStringList files;
    for (const QAction* item : app->ui().recentFileItems()) {
        if (item->isVisible())
            files.append(item->data().toString());
    }
    return files;
}

void TestRememberedPlaces::dialogsOpenInTheLastFolderUsed()
{
    app->show();
    createIn(QStringLiteral("first"), QStringLiteral("a.tlv"));
    const QString second = createIn(QStringLiteral("second"), QStringLiteral("b.tlv"));
    // An open command cancelled in the dialog still shows where it opened.
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnOpenMatrix"));
    app->platform.clearMessages();

    const auto& dialogs = app->platform.dialogs;
    QCOMPARE(dialogs.size(), 3);
    QCOMPARE(dialogs[0].settings.initialDir, app->firstFolder());
    QCOMPARE(dialogs[1].settings.initialDir, native(app->path(QStringLiteral("first"))));
    QCOMPARE(dialogs[2].settings.initialDir, native(app->path(QStringLiteral("second"))));

    // Started again, the program still knows, for both commands.
    app->restart();
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnCreateMatrix"));
    app->open(second);
    QCOMPARE(dialogs[3].settings.initialDir, native(app->path(QStringLiteral("second"))));
    QCOMPARE(dialogs[4].settings.initialDir, native(app->path(QStringLiteral("second"))));
}

void TestRememberedPlaces::aFolderThatIsGoneIsForgotten()
{
    app->show();
    createIn(QStringLiteral("gone"), QStringLiteral("a.tlv"));
    app->restart();
    QVERIFY(QDir(app->path(QStringLiteral("gone"))).removeRecursively());
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnCreateMatrix"));
    QCOMPARE(app->platform.dialogs.last().settings.initialDir, app->firstFolder());
}

void TestRememberedPlaces::menuListsTheFiveMostRecentFiles()
{
    app->show();
    QVERIFY(listedFiles().isEmpty());
    QVERIFY(!app->ui().action(QStringLiteral("mnuFileRecentSeparator"))->isVisible());

    QStringList made;
    for (const char* name : {"1.tlv", "2.tlv", "3.tlv", "4.tlv", "5.tlv", "6.tlv"})
        made.append(native(createIn(QStringLiteral("files"), QLatin1String(name))));
    QCOMPARE(listedFiles(), (QStringList{made[5], made[4], made[3], made[2], made[1]}));
    QVERIFY(app->ui().action(QStringLiteral("mnuFileRecentSeparator"))->isVisible());

    // Opened again, an older file moves to the front and is listed once.
    app->open(made[2]);
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(listedFiles(), (QStringList{made[2], made[5], made[4], made[3], made[1]}));
    // Also when named another way.
    app->open(app->path(QStringLiteral("files/../files/5.tlv")));
    QCOMPARE(listedFiles(), (QStringList{made[4], made[2], made[5], made[3], made[1]}));

    // The menu numbers them and names each file; the program started again shows the same list.
    const QAction* first = app->ui().recentFileItems().first();
    QVERIFY2(first->text().startsWith(QStringLiteral("&1 ")), qPrintable(first->text()));
    QVERIFY2(first->text().endsWith(QStringLiteral("5.tlv")), qPrintable(first->text()));
    QCOMPARE(first->toolTip(), made[4]);
    app->restart();
    QCOMPARE(listedFiles(), (QStringList{made[4], made[2], made[5], made[3], made[1]}));
}

void TestRememberedPlaces::choosingARecentFileOpensIt()
{
    app->show();
    const QString file = createIn(QStringLiteral("files"), QStringLiteral("child.tlv"));
    app->ui().type(QStringLiteral("edAsName"), QStringLiteral("Миша"));
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    app->restart();
    const qsizetype dialogsBefore = app->platform.dialogs.size();

    app->ui().recentFileItems().first()->trigger();
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->platform.dialogs.size(), dialogsBefore);
    QCOMPARE(app->ui().openFile(), native(file));
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(app->ui().lineEdit(QStringLiteral("edAsName"))->text(), QStringLiteral("Миша"));
}

void TestRememberedPlaces::aRecentFileThatIsGoneLeavesTheList()
{
    app->show();
    const QString kept = native(createIn(QStringLiteral("files"), QStringLiteral("kept.tlv")));
    const QString gone = native(createIn(QStringLiteral("files"), QStringLiteral("gone.tlv")));
    app->restart();
    QVERIFY(QFile::remove(gone));
    QCOMPARE(listedFiles(), (QStringList{gone, kept}));

    app->ui().recentFileItems().first()->trigger();
    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message message = app->platform.messages.first();
    QCOMPARE(message.caption, QStringLiteral("Внимание"));
    QCOMPARE(message.icon, Platform::Icon::Warning);
    QVERIFY2(message.text.contains(gone), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("убран из списка")), qPrintable(message.text));
    // Nothing else happened: no file opened, the screen is the file choice still.
    QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QVERIFY(!app->ui().controller()->isFileOpen());
    QVERIFY(!QFile::exists(gone));
    QCOMPARE(listedFiles(), QStringList{kept});
    app->restart();
    QCOMPARE(listedFiles(), QStringList{kept});
}

// A file the open command refuses (not an assessment file) is not remembered as used; its
// folder is, as the dialog was left there.
void TestRememberedPlaces::aRefusedFileIsNotListed()
{
    app->show();
    const QString stranger = app->path(QStringLiteral("other/notes.tlv"));
    QDir().mkpath(app->path(QStringLiteral("other")));
    {
        QFile file(stranger);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an assessment");
    }
    app->open(stranger);
    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages.first().caption, QStringLiteral("Ошибка"));
    QVERIFY(listedFiles().isEmpty());
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnCreateMatrix"));
    QCOMPARE(app->platform.dialogs.last().settings.initialDir, native(app->path(QStringLiteral("other"))));
}

// An ampersand in a path is shown, not taken as the item's key.
void TestRememberedPlaces::menuTextKeepsAmpersands()
{
    app->show();
    const QString file = createIn(QStringLiteral("Петров & Ко"), QStringLiteral("a&b.tlv"));
    const QAction* item = app->ui().recentFileItems().first();
    QCOMPARE(item->data().toString(), native(file));
    QVERIFY2(item->text().contains(QStringLiteral("Петров && Ко")), qPrintable(item->text()));
    QVERIFY2(item->text().endsWith(QStringLiteral("a&&b.tlv")), qPrintable(item->text()));
}

QTEST_MAIN(TestRememberedPlaces)
#include "tst_rememberedplaces.moc"
