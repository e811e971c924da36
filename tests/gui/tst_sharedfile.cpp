// One assessment file met by the window and another program or window: a save while another
// program holds the file answers at once with one box naming who holds it, the window marks a
// file before it asks about bringing it up to date, a second window confirming an update
// another one made opens the file, and an older file that cannot be updated where it lies opens
// read-only with the reason.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "assessmentfilelock.h"
#include "commentautosave.h"
#include "contentstore.h"
#include "filesizelimit.h"
#include "questionnairefixture.h"
#include "questionnairerevisions.h"
#include "revisionfiles.h"
#include "unprivileged.h"
#include "workflowfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <cstdio>

namespace {

const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");

FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    q.skill(Q1, 12, 1).skill(Q2, 40, 9);
    q.answeredYes = {Q1, Q2};
    q.storedComments = {{12, QStringLiteral("сохранено раньше")}};
    return q;
}

QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int questionsAsked(const ScriptedPlatform& platform)
{
    int asked = 0;
    for (const ScriptedPlatform::Message& message : platform.messages)
        asked += message.question;
    return asked;
}

// Another program holding the file with a write under way, in a process of its own, until
// released.
class OtherWriter
{
public:
    explicit OtherWriter(const QString& file)
    {
        m_process.start(QStringLiteral(RATING_WRITER), {file, QStringLiteral("hold")});
        m_held = m_process.waitForStarted() && m_process.waitForReadyRead(30000) &&
                 m_process.readLine().trimmed() == "held";
    }
    ~OtherWriter() { release(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    bool held() const { return m_held; }
    qint64 pid() const { return m_process.processId(); }
    bool release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    bool m_held = false;
};

// The revision-1 file's rating of a skill, under the row its key takes in the current revision.
int ratingUnderKeyOf(const QString& content, const QString& path, int oldRow)
{
    ContentStore store;
    store.connect(content);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(store);
    const QString key = RevisionFiles::publishedSkills(1).at(oldRow - 1).key;
    const int row = revisions.rowOf(revisions.current(), key);
    return TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {row}).toInt();
}

QStringList copiesBeside(const QString& path)
{
    return QFileInfo(path).dir().entryList({QStringLiteral("*вопросник*"), QStringLiteral(".talvenor-*")},
                                           QDir::Files | QDir::Hidden | QDir::System);
}

// Picks a rating the window is expected to refuse; gives what the selector shows afterwards.
int pickRefused(const WindowDriver& ui, QComboBox* selector, int index)
{
    try {
        ui.pickRating(selector, index);
    } catch (const std::runtime_error&) {
        // The selector went back to what the file holds.
    }
    return selector->currentIndex();
}

} // namespace

class TestSharedFile : public QObject
{
    Q_OBJECT

private slots:
    void saveWhileAnotherProgramHoldsTheFile_data();
    void saveWhileAnotherProgramHoldsTheFile();
    void fileIsMarkedBeforeTheUpdateIsAsked_data();
    void fileIsMarkedBeforeTheUpdateIsAsked();
    void updateMadeMeanwhileByAnotherWindowOpensTheFile();
    void olderFileThatCannotBeUpdatedOpensReadOnly_data();
    void olderFileThatCannotBeUpdatedOpensReadOnly();
    void fileReplacedUnderTheWindow_data();
    void fileReplacedUnderTheWindow();
};

void TestSharedFile::saveWhileAnotherProgramHoldsTheFile_data()
{
    QTest::addColumn<bool>("aWindowOfThisProgram");
    QTest::addColumn<bool>("rating");
    QTest::newRow("comment saved, another program") << false << false;
    QTest::newRow("comment saved, another window of the program") << true << false;
    QTest::newRow("rating picked, another program") << false << true;
}

// Typed text and «Сохранить», or a rating picked, while another process holds the file: one box
// at once, saying who holds the file and what to do; the text stays on screen, the selector shows
// what the file holds, and the same step stores it once the file is free.
void TestSharedFile::saveWhileAnotherProgramHoldsTheFile()
{
    QFETCH(bool, aWindowOfThisProgram);
    QFETCH(bool, rating);
    AppFixture app(false);
    questionnaire().writeInto(app.dir());
    const QString file = app.startNewAssessment();
    app.ui().autosave()->setDelays(600000, 600000);
    // The usual wait for a held file made longer than the test may take: a step that waited it
    // out would never answer.
    app.ui().controller()->setBusyTimeoutMs(3600 * 1000);
    QPlainTextEdit* box = app.ui().FieldHolders().first().memComment;
    QComboBox* selector = app.ui().FieldHolders().first().Skills.first().cbxSkills.first();
    const int rowId = app.ui().FieldHolders().first().Skills.first().RowIDs.first();
    const QString typed = QStringLiteral("называет цвета");
    if (!rating) {
        app.ui().type(box, typed);
        QVERIFY(app.ui().controller()->hasDrafts());
    }
    const QString ratingsBefore =
        TestDb::value(file, QStringLiteral("SELECT group_concat(ifnull(Value, '-')) FROM User")).toString();

    OtherWriter writer(file);
    QVERIFY(writer.held());
    if (aWindowOfThisProgram) {
        // The lock such a window writes beside the file, naming that process.
        QFile lock(AssessmentFileLock::lockPathOf(file));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("Talvenor\nuser=ivanova\nmachine=" + QSysInfo::machineHostName().toUtf8() +
                   "\npid=" + QByteArray::number(writer.pid()) + "\nsince=2024-03-12T10:15:00.000\n");
    }
    app.platform.clearMessages();

    if (rating) {
        QCOMPARE(pickRefused(app.ui(), selector, 2) == 2, false);
    } else {
        app.ui().choose(QStringLiteral("mnuFileSave"));
        // The autosave comes due once the box is gone: the same failure is not said twice.
        emit app.ui().autosave()->due();
    }

    QCOMPARE(app.platform.messages.size(), 1);
    const ScriptedPlatform::Message said = app.platform.messages.first();
    QCOMPARE(said.icon, Platform::Icon::Error);
    QStringList parts = {
        QDir::toNativeSeparators(file), QStringLiteral("занят"), QString::number(writer.pid()),
        aWindowOfThisProgram ? QStringLiteral("окно программы Талвенор") : QStringLiteral("«ratingwriter»"),
        aWindowOfThisProgram ? QStringLiteral("ivanova") : QStringLiteral("Закройте там этот файл")};
    if (!rating)
        parts << QStringLiteral("остался на экране");
    for (const QString& part : std::as_const(parts))
        QVERIFY2(said.text.contains(part), qPrintable(said.text + QStringLiteral(" lacks ") + part));
    if (!rating) {
        QCOMPARE(box->toPlainText(), typed);
        QVERIFY(app.ui().controller()->hasDrafts());
    }

    QVERIFY(writer.release());
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT group_concat(ifnull(Value, '-')) FROM User")).toString(),
        ratingsBefore);
    app.platform.clearMessages();
    if (rating)
        app.ui().pickRating(selector, 2);
    else
        app.ui().choose(QStringLiteral("mnuFileSave"));
    QVERIFY2(app.platform.messages.isEmpty(), qPrintable(app.platform.messageTexts().join('\n')));
    if (rating) {
        QCOMPARE(
            TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId}).toInt(),
            2);
    } else {
        QCOMPARE(storedComment(file, 12), typed);
        QVERIFY(!app.ui().controller()->hasDrafts());
    }
}

void TestSharedFile::fileIsMarkedBeforeTheUpdateIsAsked_data()
{
    QTest::addColumn<bool>("update");
    QTest::newRow("updated") << true;
    QTest::newRow("kept as it is") << false;
}

// While the update question waits for the assessor, the file is marked as this window's: a
// second window opening it is told it is open here rather than asked about the same update.
// Kept as it is, the file opens read-only and carries no mark.
void TestSharedFile::fileIsMarkedBeforeTheUpdateIsAsked()
{
    QFETCH(bool, update);
    AppFixture app;
    app.show();
    const QString path = RevisionFiles::revisionOneFile(app.path(QStringLiteral("Петя.tlv")), {{1, 2}});
    const QString lockPath = AssessmentFileLock::lockPathOf(path);
    std::optional<AssessmentFileLock::Owner> markWhileAsked;
    app.platform.onMessage = [&](const ScriptedPlatform::Message& message) {
        if (message.question)
            markWhileAsked = AssessmentFileLock::readOwner(lockPath);
    };
    app.platform.answerNextQuestion(update);

    app.open(path);

    QCOMPARE(questionsAsked(app.platform), 1);
    QVERIFY(markWhileAsked);
    QCOMPARE(markWhileAsked->processId, QCoreApplication::applicationPid());
    QCOMPARE(app.ui().openFile(), path);
    QCOMPARE(app.ui().controller()->isReadOnly(), !update);
    const std::optional<AssessmentFileLock::Owner> markAfter = AssessmentFileLock::readOwner(lockPath);
    QCOMPARE(markAfter.has_value(), update);
    app.ui().controller()->closeFile();
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(app.platform.allAnswersUsed());
}

// The assessor agrees to the update, and meanwhile another window (a process of its own) has
// made it: the file opens for writing, every rating moved once, one copy beside it, no error.
void TestSharedFile::updateMadeMeanwhileByAnotherWindowOpensTheFile()
{
    AppFixture app;
    app.show();
    const QString path =
        RevisionFiles::revisionOneFile(app.path(QStringLiteral("Петя.tlv")), {{1, 2}, {100, 1}});
    QByteArray otherSaid;
    app.platform.onMessage = [&](const ScriptedPlatform::Message& message) {
        if (!message.question)
            return;
        QProcess other;
        other.start(QStringLiteral(STORE_DRIVER),
                    {QStringLiteral("update"), app.path(QStringLiteral("Talvenor.db")), path});
        if (other.waitForFinished(60000))
            otherSaid = other.readAllStandardOutput().trimmed() + other.readAllStandardError();
    };
    app.platform.answerNextQuestion(true);

    app.open(path);

    QVERIFY2(otherSaid.startsWith("moved"), otherSaid.constData());
    QCOMPARE(app.ui().openFile(), path);
    QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app.ui().controller()->isReadOnly());
    for (const ScriptedPlatform::Message& message : std::as_const(app.platform.messages))
        QVERIFY2(message.icon != Platform::Icon::Error, qPrintable(message.text));
    QVERIFY2(app.platform.messages.constLast().text.contains(QStringLiteral("уже обновлён")),
             qPrintable(app.platform.messages.constLast().text));
    QCOMPARE(copiesBeside(path), QStringList{QStringLiteral("Петя (вопросник 1).tlv")});
    const QString content = app.path(QStringLiteral("Talvenor.db"));
    QCOMPARE(ratingUnderKeyOf(content, path, 1), 2);
    QCOMPARE(ratingUnderKeyOf(content, path, 100), 1);
    QVERIFY(app.platform.allAnswersUsed());
}

void TestSharedFile::olderFileThatCannotBeUpdatedOpensReadOnly_data()
{
    QTest::addColumn<QString>("where");
    // Nothing can be written there: nothing is asked.
    QTest::newRow("a folder without the right to write") << "read-only folder";
    QTest::newRow("a file protected from writing") << "read-only file";
    // The assessor agrees, and the copy made first cannot be written.
    QTest::newRow("a disk without room for the copy") << "full disk";
}

// An older file that cannot be brought up to date where it lies still opens, read-only, with
// the reason and what to do; the file is not changed and no copy or part of one is left. The
// assessor chose no name, so no sentence asks for another one.
void TestSharedFile::olderFileThatCannotBeUpdatedOpensReadOnly()
{
    QFETCH(QString, where);
    const bool readOnlyFolder = where == QLatin1String("read-only folder");
    const bool readOnlyFile = where == QLatin1String("read-only file");
    if (readOnlyFolder || readOnlyFile)
        RUN_AS_UNPRIVILEGED_USER();
    AppFixture app;
    app.show();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = RevisionFiles::revisionOneFile(
        QDir(folder.path()).filePath(QStringLiteral("Петя.tlv")), {{1, 2}, {100, 1}});
    const QByteArray before = bytesOf(path);
    std::unique_ptr<FileSizeLimit> full;
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    else
        app.platform.answerNextQuestion(true);
    app.platform.onMessage = [&](const ScriptedPlatform::Message& message) {
        if (message.question)
            full = std::make_unique<FileSizeLimit>(before.size() / 2);
    };

    app.open(path);
    full.reset();

    const bool nothingWritable = readOnlyFolder || readOnlyFile;
    QCOMPARE(questionsAsked(app.platform), nothingWritable ? 0 : 1);
    QCOMPARE(app.ui().openFile(), path);
    QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(app.ui().controller()->isReadOnly());
    const ScriptedPlatform::Message notice = app.platform.messages.constLast();
    QCOMPARE(notice.icon, Platform::Icon::Warning);
    const QStringList parts = {QDir::toNativeSeparators(path), QStringLiteral("только для чтения"),
                               readOnlyFolder ? QStringLiteral("недоступна для записи")
                               : readOnlyFile ? QStringLiteral("Снимите защиту от записи")
                                              : QStringLiteral("не удалось"),
                               QStringLiteral("скопируйте файл в папку")};
    for (const QString& part : parts)
        QVERIFY2(notice.text.contains(part), qPrintable(notice.text + QStringLiteral(" lacks ") + part));
    for (const ScriptedPlatform::Message& message : std::as_const(app.platform.messages)) {
        QVERIFY2(message.icon != Platform::Icon::Error, qPrintable(message.text));
        QVERIFY2(!message.text.contains(QStringLiteral("другое имя")) &&
                     !message.text.contains(QStringLiteral("другой файл")),
                 qPrintable(message.text));
    }
    // It can be walked as any file kept as it is.
    app.ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app.ui().widget(QStringLiteral("pnlMain"))->isVisible());
    app.ui().controller()->closeFile();
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(copiesBeside(path), QStringList());
    QVERIFY(app.platform.allAnswersUsed());
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSharedFile::fileReplacedUnderTheWindow_data()
{
    QTest::addColumn<bool>("openIt");
    QTest::newRow("the file now there opened") << true;
    QTest::newRow("kept on the record shown") << false;
}

// Another child's file is moved to the name of the open one while a comment is typed. The
// first rating picked is not written anywhere: the assessor is asked, once, whether to open the
// file now at the name, and told that the typed comment will not go into it. Opened, the window
// shows that child's profile; kept, the window stays on this child's record and writes nothing.
void TestSharedFile::fileReplacedUnderTheWindow()
{
    QFETCH(bool, openIt);
    AppFixture app(false);
    questionnaire().writeInto(app.dir());
    const QString file = app.startNewAssessment(QStringLiteral("Петя.tlv"));
    app.ui().autosave()->setDelays(600000, 600000);
    QPlainTextEdit* box = app.ui().FieldHolders().first().memComment;
    app.ui().type(box, QStringLiteral("называет цвета"));

    const QString other = app.path(QStringLiteral("other.tlv"));
    QVERIFY(QFile::copy(file, other));
    TestDb::exec(other, QStringLiteral("UPDATE Profile SET AsSurname = 'Петров', AsName = 'Вася'"));
    const auto ratingsOf = [](const QString& path) {
        return TestDb::value(path, QStringLiteral("SELECT group_concat(ifnull(Value, '-')) FROM User"))
            .toString();
    };
    const QString otherRatings = ratingsOf(other);
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
    app.platform.clearMessages();
    app.platform.answerNextQuestion(openIt);

    QCOMPARE(pickRefused(app.ui(), app.ui().selectors().first(), 2) == 2, false);

    QCOMPARE(app.platform.messages.size(), 1);
    const ScriptedPlatform::Message asked = app.platform.messages.first();
    QVERIFY(asked.question);
    for (const QString& part :
         {QDir::toNativeSeparators(file), QStringLiteral("заменён"), QStringLiteral("Петров Вася"),
          QStringLiteral("поля 12"), QStringLiteral("Открыть файл, который теперь лежит под этим именем?")})
        QVERIFY2(asked.text.contains(part), qPrintable(asked.text + QStringLiteral(" lacks ") + part));
    if (openIt) {
        QTRY_VERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(app.ui().lineEdit(QStringLiteral("edAsName"))->text(), QStringLiteral("Вася"));
        QCOMPARE(app.ui().openFile(), file);
        QVERIFY(!app.ui().controller()->hasDrafts());
    } else {
        QVERIFY(app.ui().widget(QStringLiteral("pnlMain"))->isVisible());
        QCOMPARE(box->toPlainText(), QStringLiteral("называет цвета"));
        // Asked once: the next refused write is said as any other.
        QCOMPARE(pickRefused(app.ui(), app.ui().selectors().first(), 1) == 1, false);
        QCOMPARE(app.platform.messages.size(), 2);
        QVERIFY(!app.platform.messages.last().question);
        QVERIFY(app.platform.messages.last().text.contains(QStringLiteral("заменён")));
    }
    QCOMPARE(ratingsOf(file), otherRatings);
    QCOMPARE(storedComment(file, 12), QStringLiteral("сохранено раньше"));
    QVERIFY(app.platform.allAnswersUsed());
}

QTEST_MAIN(TestSharedFile)
#include "tst_sharedfile.moc"
