// One file in one hand: the window marks the file it has open with a lock beside it, a
// second window is told who has the file open since when and may cancel or open anyway, a
// lock whose process is gone is taken over, and a screen that was only looked at never
// writes over what another window stored meanwhile.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "assessmentfilelock.h"
#include "commentautosave.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");

FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    q.skill(Q1, 12, 1).skill(Q2, 40, 9);
    q.answeredYes = {Q1, Q2};
    q.storedComments = {{12, QStringLiteral("из первого окна")}};
    return q;
}

QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

// A lock as another window writes it.
void writeLock(const QString& file, const QString& machine, qint64 pid)
{
    QFile lock(AssessmentFileLock::lockPathOf(file));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("Talvenor\nuser=ivanova\nmachine=" + machine.toUtf8() + "\npid=" + QByteArray::number(pid) +
               "\nsince=2024-03-12T10:15:00.000\n");
}

// A process of this machine that is surely gone.
qint64 goneProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 0x7ffffff0;
}

int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestTwoWindows : public WindowTestCase
{
    Q_OBJECT

private slots:
    void openFileIsMarkedUntilItIsLeft();
    void secondWindowIsTold_data();
    void secondWindowIsTold();
    void staleLockIsTakenOver();
    void screenOnlyLookedAtWritesNoComment_data();
    void screenOnlyLookedAtWritesNoComment();
};

void TestTwoWindows::openFileIsMarkedUntilItIsLeft()
{
    start(questionnaire(), QStringLiteral("first.tlv"));
    const QString lock = AssessmentFileLock::lockPathOf(file);
    QCOMPARE(QFileInfo(lock).fileName(), QStringLiteral(".~lock.first.tlv#"));
    const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::readOwner(lock);
    QVERIFY(owner);
    QCOMPARE(owner->processId, QCoreApplication::applicationPid());
    QCOMPARE(owner->machine, QSysInfo::machineHostName());
    QVERIFY(!owner->user.isEmpty());
    QVERIFY(qAbs(owner->since.secsTo(QDateTime::currentDateTime())) < 600);
    // It names a person: readable by its owner only, like the file itself.
    QCOMPARE(QString::number(modeOf(lock), 8), QStringLiteral("600"));

    // Another file opened: the lock moves with it.
    const QString second = app->path(QStringLiteral("second.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), second));
    app->open(second);
    QVERIFY(!QFile::exists(lock));
    const QString secondLock = AssessmentFileLock::lockPathOf(second);
    QVERIFY(QFile::exists(secondLock));

    // The program ends: nothing is left beside the file.
    app->form->close();
    app->form.reset();
    QVERIFY(!QFile::exists(secondLock));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestTwoWindows::secondWindowIsTold_data()
{
    QTest::addColumn<bool>("sameMachine");
    QTest::addColumn<bool>("openAnyway");
    QTest::newRow("this machine, cancelled") << true << false;
    QTest::newRow("this machine, opened anyway") << true << true;
    // Whether a process of another machine still runs cannot be told: the assessor decides.
    QTest::newRow("another machine, cancelled") << false << false;
    QTest::newRow("another machine, opened anyway") << false << true;
}

void TestTwoWindows::secondWindowIsTold()
{
    QFETCH(bool, sameMachine);
    QFETCH(bool, openAnyway);
    start(questionnaire(), QStringLiteral("mine.tlv"));
    const QString shared = app->path(QStringLiteral("shared.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), shared));
    // The other window: a live process of this machine (the one that runs the test), or one
    // on another machine.
    const QString machine = sameMachine ? QSysInfo::machineHostName() : QStringLiteral("КАБИНЕТ-2");
    writeLock(shared, machine, sameMachine ? qint64(::getppid()) : 4242);
    const QByteArray lockBefore = [&] {
        QFile lock(AssessmentFileLock::lockPathOf(shared));
        return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
    }();
    app->platform.answerNextQuestion(openAnyway);

    app->open(shared);

    // The question is the only box shown.
    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message question = app->platform.messages.first();
    QVERIFY(question.question);
    QCOMPARE(question.caption, QStringLiteral("Внимание"));
    QCOMPARE(question.actionText, QStringLiteral("Открыть"));
    for (const QString& part :
         {QDir::toNativeSeparators(shared), QStringLiteral("ivanova"), machine,
          QStringLiteral("12.03.2024 в 10:15"), QStringLiteral("Открыть файл всё равно?")})
        QVERIFY2(question.text.contains(part), qPrintable(question.text + QStringLiteral(" lacks ") + part));
    const std::optional<AssessmentFileLock::Owner> owner =
        AssessmentFileLock::readOwner(AssessmentFileLock::lockPathOf(shared));
    QVERIFY(owner);
    if (openAnyway) {
        QCOMPARE(app->ui().openFile(), shared);
        QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(owner->processId, QCoreApplication::applicationPid());
    } else {
        // Nothing changed: the file in use, its lock, the screen and the other window's lock.
        QCOMPARE(app->ui().openFile(), file);
        QVERIFY(!app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
        QVERIFY(QFile::exists(AssessmentFileLock::lockPathOf(file)));
        QFile lock(AssessmentFileLock::lockPathOf(shared));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), lockBefore);
    }
}

void TestTwoWindows::staleLockIsTakenOver()
{
    questionnaire().writeInto(app->dir());
    app->show();
    const QString crashed = app->path(QStringLiteral("crashed.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), crashed));
    writeLock(crashed, QSysInfo::machineHostName(), goneProcess());

    app->open(crashed);

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->ui().openFile(), crashed);
    const std::optional<AssessmentFileLock::Owner> owner =
        AssessmentFileLock::readOwner(AssessmentFileLock::lockPathOf(crashed));
    QVERIFY(owner);
    QCOMPARE(owner->processId, QCoreApplication::applicationPid());
}

void TestTwoWindows::screenOnlyLookedAtWritesNoComment_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("next") << "next";
    QTest::newRow("report") << "report";
    QTest::newRow("another file opened") << "open";
    QTest::newRow("window closed") << "close";
    QTest::newRow("end of the desktop session") << "commit";
}

// Question 1 shows the comment of field 12; another window stores a newer one meanwhile. A
// window that only showed the comment leaves the newer one alone, whatever it does next.
void TestTwoWindows::screenOnlyLookedAtWritesNoComment()
{
    QFETCH(QString, step);
    start(questionnaire());
    QCOMPARE(app->ui().FieldHolders().first().memComment->toPlainText(), QStringLiteral("из первого окна"));
    TestDb::exec(file, QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = 12"),
                 {QStringLiteral("новее, из второго окна")});
    emit app->ui().autosave()->due();

    TfrmMain& form = *app->form;

    const WindowDriver ui(&form);
    if (step == QLatin1String("next")) {
        ui.click(QStringLiteral("btnNext"));
        QCOMPARE(ui.label(QStringLiteral("lblQUID"))->text(), Q2);
    } else if (step == QLatin1String("report")) {
        ui.choose(QStringLiteral("mnuReport"));
        QCOMPARE(app->platform.messages.size(), 2);
    } else if (step == QLatin1String("open")) {
        const QString other = app->path(QStringLiteral("other.tlv"));
        QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), other));
        app->open(other);
        QCOMPARE(WindowDriver(&form).openFile(), other);
    } else if (step == QLatin1String("close")) {
        QVERIFY(form.close());
    } else {
        QVERIFY(form.CommitData());
    }

    QCOMPARE(storedComment(file, 12), QStringLiteral("новее, из второго окна"));
}

QTEST_MAIN(TestTwoWindows)
#include "tst_twowindows.moc"
