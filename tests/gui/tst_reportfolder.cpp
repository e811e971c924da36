// Where «Отчет» puts Report.png: beside the executable where that folder takes files, and in
// Talvenor/ of the user's documents where it does not (an installed program). Permission bits
// stop nothing for root, under which CI runs the suite, so the read-only cases run in a child
// process as the unprivileged user nobody.
#include "childtestrun.h"
#include "windowtestcase.h"
#include "writablefolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ChildCase = QStringLiteral("report-folder");
const QString ProgramVariable = QStringLiteral("TALVENOR_TEST_PROGRAM");
const QString HomeVariable = QStringLiteral("TALVENOR_TEST_HOME");
const QSize ReportSize(7016, 4961);

FixtureQuestionnaire smallQuestionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1).skill(QStringLiteral("1"), 2, 2);
    q.storedValues = {{1, 2}, {2, 1}};
    return q;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString savedMessage(const QString& path)
{
    return QStringLiteral("Отчет успешно сохранен в файл \"") + QDir::toNativeSeparators(path) +
           QStringLiteral("\",");
}

bool setMode(const QString& path, QFileDevice::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

constexpr QFileDevice::Permissions OpenToAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions ReadOnlyForAll = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                    QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

// ---- the test process ------------------------------------------------------------------------

class TestReportFolder : public WindowTestCase
{
    Q_OBJECT

private slots:
    void writableProgramFolderKeepsTheReport();
    void readOnlyProgramFolderSendsTheReportToDocuments();
};

// Nothing changes where the executable's folder takes files: the report stays beside it, and
// nothing goes into the documents folder but the empty Talvenor/ the first file dialog opened
// in.
void TestReportFolder::writableProgramFolderKeepsTheReport()
{
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    app->platform.documentsFolder = documents.path();
    start(smallQuestionnaire());
    app->ui().click(QStringLiteral("btnReport"));

    const QString report = app->path(QStringLiteral("Report.png"));
    QCOMPARE(app->platform.messageTexts(),
             (QStringList{savedMessage(report), QStringLiteral("Подсчитано баллов: 3")}));
    QCOMPARE(QImageReader(report).size(), ReportSize);
    QCOMPARE(entries(documents.path()), QStringList{QStringLiteral("Talvenor")});
    QCOMPARE(entries(QDir(documents.path()).filePath(QStringLiteral("Talvenor"))), QStringList());
}

void TestReportFolder::readOnlyProgramFolderSendsTheReportToDocuments()
{
    // A folder root made is closed to others: opened so that nobody can reach what lies in it.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(setMode(root.path(), OpenToAll));
    const QString program = root.filePath(QStringLiteral("program"));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString home = root.filePath(QStringLiteral("home"));
    for (const QString& folder : {program, bin, home})
        QVERIFY(QDir().mkpath(folder));
    smallQuestionnaire().writeInto(program);
    QVERIFY(setMode(program, ReadOnlyForAll));
    QVERIFY(setMode(bin, OpenToAll));
    QVERIFY(ChildTestRun::handOver(home));
    // The folder is deleted at the end, which its owner can do only with its bits back.
    struct Reopen
    {
        QString folder;
        ~Reopen() { QFile::setPermissions(folder, OpenToAll); }
    } reopen{program};

    ChildTestRun child(ChildCase);
    child.setEnv(ProgramVariable, program).setEnv(HomeVariable, home).asUnprivilegedUser(bin);
    QVERIFY2(child.run(), qPrintable(child.report()));

    // Seen from outside: the program's folder holds what it held, the report lies in the
    // documents of the user who made it.
    QCOMPARE(entries(program), (QStringList{QStringLiteral("Talvenor.db"), QStringLiteral("Template.dat")}));
    const QString report = QDir(home).filePath(QStringLiteral("saved/Documents/Talvenor/Report.png"));
    QCOMPARE(QImageReader(report).size(), ReportSize);
}

// ---- the child, run as an unprivileged user ----------------------------------------------------

class ReportFolderAsUser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void programFolderIsReallyReadOnly();
    void reportGoesToTheDocumentsFolder();
    void documentsFolderThatCannotBeMadeIsAClearError();

private:
    // A home of its own for each case, under the one the parent gave; the platform and the
    // window come after it, as they read the documents folder when made.
    void startIn(const QString& homeName);
    void startAssessment();

    QString m_program = qEnvironmentVariable("TALVENOR_TEST_PROGRAM");
    QString m_home;
    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<TfrmMain> m_form;
    WindowDriver ui() const { return WindowDriver(m_form.get()); }
};

void ReportFolderAsUser::init()
{
    m_form.reset();
    m_platform.reset();
}

void ReportFolderAsUser::cleanup()
{
    m_form.reset();
    m_platform.reset();
}

void ReportFolderAsUser::startIn(const QString& homeName)
{
    m_home = QDir(qEnvironmentVariable("TALVENOR_TEST_HOME")).filePath(homeName);
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", QFile::encodeName(m_home));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QDir(m_home).filePath(QStringLiteral(".config")));
    m_platform = std::make_unique<ScriptedPlatform>(m_program);
    QCOMPARE(m_platform->documentsFolder,
             QDir::toNativeSeparators(QDir(m_home).filePath(QStringLiteral("Documents"))));
    m_form = std::make_unique<TfrmMain>(*m_platform);
    m_form->show();
}

void ReportFolderAsUser::startAssessment()
{
    m_platform->answerNextFileDialog(QDir(m_home).filePath(QStringLiteral("child.tlv")));
    ui().click(QStringLiteral("btnCreateMatrix"));
    for (const char* name : {"edResSurname", "edResName", "edResPatronymic", "edAsSurname", "edAsName"})
        ui().type(QLatin1String(name), QStringLiteral("Иванова"));
    ui().type(QStringLiteral("dtAsBirthday"), QStringLiteral("05.03.2018"));
    ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messageTexts().join(QLatin1Char('\n'))));
}

void ReportFolderAsUser::programFolderIsReallyReadOnly()
{
    QVERIFY(!m_program.isEmpty());
    QVERIFY2(!isWritableFolder(m_program), "the child runs with rights to write into the program's folder");
    QVERIFY(!QFile(QDir(m_program).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));
}

void ReportFolderAsUser::reportGoesToTheDocumentsFolder()
{
    startIn(QStringLiteral("saved"));
    QVERIFY(QDir(m_home).mkdir(QStringLiteral("Documents")));
    startAssessment();
    // The first file dialog opened in Talvenor/ of the documents folder, not in the program's
    // folder.
    QCOMPARE(m_platform->dialogs.first().settings.initialDir,
             QDir::toNativeSeparators(QDir(m_home).filePath(QStringLiteral("Documents/Talvenor"))));

    ui().click(QStringLiteral("btnReport"));
    const QString report = QDir(m_home).filePath(QStringLiteral("Documents/Talvenor/Report.png"));
    QCOMPARE(m_platform->messageTexts(),
             (QStringList{savedMessage(report), QStringLiteral("Подсчитано баллов: 3")}));
    QCOMPARE(QImageReader(report).size(), ReportSize);
    QCOMPARE(entries(QFileInfo(report).absolutePath()), QStringList{QStringLiteral("Report.png")});

    // The next report replaces it in the same place.
    m_platform->clearMessages();
    ui().click(QStringLiteral("btnReport"));
    QCOMPARE(m_platform->messageTexts().value(0), savedMessage(report));
    QCOMPARE(entries(QFileInfo(report).absolutePath()), QStringList{QStringLiteral("Report.png")});
}

// A file where the documents folder should be: the report is not written anywhere, and the
// message says where it could not go and what to do.
void ReportFolderAsUser::documentsFolderThatCannotBeMadeIsAClearError()
{
    startIn(QStringLiteral("blocked"));
    {
        QFile blocker(QDir(m_home).filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    startAssessment();
    const QStringList before = entries(m_home);

    ui().click(QStringLiteral("btnReport"));
    QCOMPARE(m_platform->messages.size(), 1);
    const ScriptedPlatform::Message message = m_platform->messages.first();
    QCOMPARE(message.caption, QStringLiteral("Ошибка"));
    QCOMPARE(message.icon, Platform::Icon::Error);
    QVERIFY2(message.text.contains(QDir::toNativeSeparators(QDir::cleanPath(m_program))),
             qPrintable(message.text));
    QVERIFY2(message.text.contains(
                 QDir::toNativeSeparators(QDir(m_home).filePath(QStringLiteral("Documents/Talvenor")))),
             qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("Проверьте")), qPrintable(message.text));
    QCOMPARE(entries(m_home), before);
    QCOMPARE(entries(m_program),
             (QStringList{QStringLiteral("Talvenor.db"), QStringLiteral("Template.dat")}));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (ChildTestRun::childCase() == ChildCase) {
        ReportFolderAsUser child;
        return QTest::qExec(&child, argc, argv);
    }
    TestReportFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportfolder.moc"
