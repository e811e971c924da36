// Every reason a store can meet, made on purpose: a text file, a truncated file, a damaged
// page, a file another program holds, a read-only file and folder, an unreadable file, a file
// moved while open, a full disk. Each is met through the session the window and the command
// line share, and each gives its own Russian sentence naming the file, with the engine's words
// once in brackets at the end, never doubled. The command line prints the same sentence.
#include "assessmentsession.h"
#include "lockholder.h"
#include "questionnairefixture.h"
#include "russiansentence.h"
#include "sqlitereasons.h"
#include "storeerror.h"
#include "testdb.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Runs the action and turns its outcome into text that a test can compare. No StoreError gives a
// null string; a StoreError with nothing to say gives "(empty message)", so a silent refusal is
// not mistaken for success. Other exceptions pass through.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreError& error) {
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return {};
}

// Replaces the whole content of the file. A failed check here returns from this helper only: the
// test is marked as failed, but its caller goes on with the next line.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small disk of its own that fills up: a tmpfs mounted over a folder, taken away again
// whatever happens (lazily, so that a file still open cannot keep it).
class SmallDisk
{
public:
    // Mounting can fail, for example without root's rights, and the constructor only records that.
    // Ask mounted() before using the folder, or the files land on the ordinary disk beneath it.
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    // Writes a file beside the others until the disk takes no more.
    bool fill() const
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        // QFile buffers what it is given, so write() alone may succeed on a full disk; flush()
        // hands each block to the system and brings the refusal back. A disk of 1 MB takes at most
        // 256 blocks of 4096 bytes, so the loop ends soon.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // False means only that the filler could not be created. The filler stays on the disk
        // after this object closes it, and so keeps the space taken until someone removes it.
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

// The data-driven tests share one pattern: a _data() row names a fault, the test makes that fault
// on a real file in m_work, collects the message from m_session, and checkSentence() judges it.
// QtTest runs init() and cleanup() around each row, so no row sees the damage, locks or
// permissions left by another.
class TestStoreReasons : public QObject
{
    Q_OBJECT

public:
    enum class When { Opening, Reading, Writing };

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reasons_data();
    void reasons();
    void permissions_data();
    void permissions();
    void fullDisk();
    void commandLineSaysTheSame();
    void everyResultCodeHasItsSentence_data();
    void everyResultCodeHasItsSentence();

private:
    // A new assessment file in the work folder, open for writing in the session.
    QString startNew(const QString& name);
    // Checks the sentence: the file named in «», the reason's words, the engine's words once in
    // brackets (none when engineWords is empty), and Russian around them.
    static void checkSentence(const QString& message, const QString& file, const QString& reason,
                              const QString& engineWords);

    // The shipped data files, copied once and used by all tests. Tests that damage a file work on
    // a copy in m_work, never on these.
    QTemporaryDir m_data;
    // Declared before m_session, so that even without cleanup() the session is destroyed first and
    // the folder after it.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<AssessmentSession> m_session;
};

void TestStoreReasons::initTestCase()
{
    QVERIFY(m_data.isValid());
    copyShippedDataFiles(m_data.path());
}

void TestStoreReasons::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The session reads its data files from m_data, while the assessments it opens lie in m_work.
    m_session = std::make_unique<AssessmentSession>(m_data.filePath(QStringLiteral("Talvenor.db")),
                                                    m_data.filePath(QStringLiteral("Template.dat")));
}

void TestStoreReasons::cleanup()
{
    // The session goes first, so that it has let go of its file before the folder is deleted.
    m_session.reset();
    m_work.reset();
}

// Leaves the session with the file open and the questionnaire started, which the setRating() calls
// of the tests build on. Tests that need the file closed call closeFile() themselves. The name may
// include a subfolder, as in "disk/child.tlv", but that folder must exist already.
QString TestStoreReasons::startNew(const QString& name)
{
    const QString file = m_work->filePath(name);
    m_session->createFromTemplate(file);
    m_session->openFile(file, AssessmentSession::Origin::Created);
    m_session->startQuestionnaire();
    return file;
}

// The checks return from this function only, so callers use it as their last judgement or go on
// after a failure. An empty message fails first, which also catches a row whose fault matches no
// branch of its test.
void TestStoreReasons::checkSentence(const QString& message, const QString& file, const QString& reason,
                                     const QString& engineWords)
{
    QVERIFY2(!message.isEmpty(), "no message");
    const QString problem = russianSentenceProblem(message);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(": ") + message));
    QVERIFY2(message.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(file))),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    if (engineWords.isEmpty()) {
        // Finds a Latin letter after an opening bracket with no closing one between: "(disk full)"
        // matches, "(диск)" does not. This is how engine words are noticed in a row that expects
        // none.
        static const QRegularExpression latinInBrackets(QStringLiteral("\\([^)]*[A-Za-z]"));
        QVERIFY2(!message.contains(latinInBrackets), qPrintable(message));
    } else {
        QVERIFY2(message.count(engineWords) == 1, qPrintable(message));
        // The stop directly after the bracket shows that the engine's words close a sentence, with
        // nothing added between them and the bracket.
        QVERIFY2(message.contains(QStringLiteral("(%1).").arg(engineWords)), qPrintable(message));
    }
}

void TestStoreReasons::reasons_data()
{
    // The fault selects the branch in reasons() by exact text, so a new row needs a branch of its
    // own there. Empty engineWords means that the sentence must carry no engine words at all.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("engineWords");
    QTest::newRow("a text file") << "text"
                                 << "не файл оценки"
                                 << "file is not a database";
    QTest::newRow("random bytes") << "random"
                                  << "не файл оценки"
                                  << "file is not a database";
    QTest::newRow("truncated to half") << "half"
                                       << "повреждён"
                                       << "database disk image is malformed";
    QTest::newRow("truncated inside a page") << "page part"
                                             << "повреждён"
                                             << "";
    QTest::newRow("a damaged page") << "damaged page"
                                    << "повреждён"
                                    << "database disk image is malformed";
    QTest::newRow("locked by another program, opened to read") << "locked read"
                                                               << "сейчас записывается"
                                                               << "";
    QTest::newRow("locked by another program, written") << "locked write"
                                                        << "занят"
                                                        << "database is locked";
    QTest::newRow("moved while open") << "moved"
                                      << "перемещён"
                                      << "";
}

void TestStoreReasons::reasons()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, engineWords);

    QString file = m_work->filePath(QStringLiteral("child.tlv"));
    QString message;
    if (fault == QLatin1String("text") || fault == QLatin1String("random")) {
        QByteArray bytes = QStringLiteral("Фамилия;Имя\nИванова;Анна\n").toUtf8();
        // The bytes follow a formula, so they are the same in every run: 13, 151, 38 and so on,
        // each from 0 to 250. They come after the text, so the file still does not begin with a
        // database header.
        if (fault == QLatin1String("random"))
            for (int i = 0; i < 4096; ++i)
                bytes.append(char((i * 7919 + 13) % 251));
        writeBytes(file, bytes);
        const QByteArray before = bytesOf(file);
        message = m_session->problemWith(file);
        // Asking about a file and opening it must give the same sentence. Were openReadOnly() to
        // succeed, errorOf() would give an empty string and the comparison would fail.
        QCOMPARE(errorOf([&] { m_session->openReadOnly(file); }), message);
        // Neither the question nor the refused opening may change a file that is not an
        // assessment.
        QCOMPARE(bytesOf(file), before);
    } else if (fault == QLatin1String("half") || fault == QLatin1String("page part") ||
               fault == QLatin1String("damaged page")) {
        QVERIFY(QFile::copy(m_data.filePath(QStringLiteral("Template.dat")), file));
        // QFile::copy() carries the permissions of the source over to the copy, so the right to
        // write is given explicitly before the file is damaged.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray whole = bytesOf(file);
        if (fault == QLatin1String("half")) {
            writeBytes(file, whole.left(whole.size() / 2));
        } else if (fault == QLatin1String("page part")) {
            // SQLite page sizes are powers of two from 512 up, so cutting 1000 bytes always leaves
            // a broken last page. With pages of 4096 bytes, 3096 bytes of the last one remain.
            writeBytes(file, whole.left(whole.size() - 1000));
        } else {
            const int page = TestDb::value(file, QStringLiteral("PRAGMA page_size")).toInt();
            // The root page of the User table is looked up instead of fixed, so the damage hits a
            // page in use whatever the template's layout is.
            const int root =
                TestDb::value(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'User'"))
                    .toInt();
            QByteArray damaged = whole;
            // SQLite numbers pages from 1, hence root - 1: root 5 with pages of 4096 bytes starts
            // at byte 16384. Eight bytes replace eight, so the file keeps its length and only the
            // header of this page is wrong; 0xff is no valid page type.
            damaged.replace(qsizetype(root - 1) * page, 8, QByteArray(8, '\xff'));
            writeBytes(file, damaged);
        }
        message = m_session->problemWith(file);
        QCOMPARE(errorOf([&] { m_session->openReadOnly(file); }), message);
    } else if (fault == QLatin1String("locked read")) {
        file = startNew(QStringLiteral("child.tlv"));
        // The session lets go first, so that the lock met below belongs to the holder alone. The
        // holder lives to the end of this branch, so both the question and the opening meet the
        // lock.
        m_session->closeFile();
        LockHolder holder(file);
        QVERIFY(holder.held());
        message = m_session->problemWith(file, AssessmentSession::Access::ReadOnly);
        QCOMPARE(errorOf([&] { m_session->openReadOnly(file); }), message);
    } else if (fault == QLatin1String("locked write")) {
        file = startNew(QStringLiteral("child.tlv"));
        // Here the session keeps the file open and the other side takes the write lock afterwards.
        // BEGIN IMMEDIATE reserves writing at once, and the update stays in that open transaction
        // while setRating() tries to write.
        LockHolder holder(file, QStringLiteral("BEGIN IMMEDIATE"),
                          {QStringLiteral("UPDATE Fields SET FieldComment = 'чужое' WHERE FieldNum = 2")});
        QVERIFY(holder.held());
        message = errorOf([&] { m_session->setRating(1, 2); });
    } else if (fault == QLatin1String("moved")) {
        file = startNew(QStringLiteral("child.tlv"));
        const QString movedTo = m_work->filePath(QStringLiteral("moved.tlv"));
        // On Unix an open file follows the rename, so the session could still write to it although
        // its path no longer leads there. The sentence must name the old path, the one the user
        // knows.
        QVERIFY(QFile::rename(file, movedTo));
        message = errorOf([&] { m_session->setRating(1, 2); });
        // The refused write must not have made a new file under the old name.
        QVERIFY(!QFile::exists(file));
    }
    checkSentence(message, file, reason, engineWords);
}

void TestStoreReasons::permissions_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("engineWords");
    // Rows with empty engineWords expect the reason in Russian alone; the folder row is met during
    // a write, and there the engine's own words are expected too.
    QTest::newRow("a read-only file") << "read-only file"
                                      << "только для чтения"
                                      << "";
    QTest::newRow("an unreadable file") << "unreadable"
                                        << "нет права на его чтение"
                                        << "";
    QTest::newRow("a read-only folder, written") << "read-only folder"
                                                 << "его папка доступны только для чтения"
                                                 << "attempt to write a readonly database";
}

// Permission bits stop nothing for root: these run as an unprivileged user.
void TestStoreReasons::permissions()
{
    RUN_AS_UNPRIVILEGED_USER();
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, engineWords);

    const QString file = startNew(QStringLiteral("child.tlv"));
    QString message;
    if (fault == QLatin1String("read-only file")) {
        m_session->closeFile();
        // Permissions are checked when a file is opened, so the file is closed before they change;
        // a session that held it open would not notice.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        message = m_session->problemWith(file);
        // Read, it opens.
        QCOMPARE(m_session->problemWith(file, AssessmentSession::Access::ReadOnly), QString());
    } else if (fault == QLatin1String("unreadable")) {
        m_session->closeFile();
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        message = m_session->problemWith(file, AssessmentSession::Access::ReadOnly);
        // A file that cannot be read gives the same sentence whichever access is asked for.
        QCOMPARE(m_session->problemWith(file), message);
    } else {
        // The journal of the next write cannot be made beside the file.
        QVERIFY(QFile::setPermissions(m_work->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        message = errorOf([&] { m_session->setRating(1, 2); });
        // Deleting a file needs the right to write in its folder, so without this the temporary
        // folder could not be removed in cleanup().
        QFile::setPermissions(m_work->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    checkSentence(message, file, reason, engineWords);
}

// A disk that fills while the file is open: the write is refused with the reason, and what
// was stored before stays.
void TestStoreReasons::fullDisk()
{
    if (::geteuid() != 0)
        QSKIP("a disk of its own is mounted only by root (CI runs as root)");
    const QString folder = m_work->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // Mounted before startNew(), so that the assessment is created on the small disk. It is
    // unmounted when this function ends, before cleanup() removes the folder beneath.
    SmallDisk disk(folder);
    QVERIFY2(disk.mounted(), qPrintable(QString::fromLocal8Bit(strerror(errno))));
    const QString file = startNew(QStringLiteral("disk/child.tlv"));
    // Stored while there is still room. The later attempt uses another value, 1, so the final read
    // can tell the old rating from the refused one.
    m_session->setRating(1, 2);
    QVERIFY(disk.fill());

    const QString message = errorOf([&] { m_session->setRating(1, 1); });
    checkSentence(message, file, QStringLiteral("не хватает места"),
                  QStringLiteral("database or disk is full"));
    m_session->closeFile();
    // Gives the space back before the file is opened again for the two checks below.
    QFile::remove(QDir(folder).filePath(QStringLiteral("filler")));
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = 1")).toInt(), 2);
    QCOMPARE(TestDb::value(file, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The command line checks a text file with the same sentence, on standard error.
void TestStoreReasons::commandLineSaysTheSame()
{
    const QString file = m_work->filePath(QStringLiteral("notes.tlv"));
    writeBytes(file, QByteArrayLiteral("not an assessment\n"));
    const QString expected = m_session->problemWith(file, AssessmentSession::Access::ReadOnly);
    checkSentence(expected, file, QStringLiteral("не файл оценки"), QStringLiteral("file is not a database"));

    const QString program = m_work->filePath(QStringLiteral("talvenor"));
    // The program runs from a copy in the work folder, with the data files placed beside it and
    // that folder as its working directory. QFile::copy() keeps the permissions, so the copy can
    // be executed.
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_PROGRAM), program));
    copyShippedDataFiles(m_work->path());
    QProcess run;
    run.setWorkingDirectory(m_work->path());
    run.start(program, {QStringLiteral("check"), file});
    // Also false when the program could not be started, so a wrong path fails here and not at the
    // comparison.
    QVERIFY(run.waitForFinished(60000));
    // Both streams are joined so that the count below also notices the sentence being printed once
    // on each.
    const QString said = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    QVERIFY2(said.contains(expected), qPrintable(said));
    QCOMPARE(said.count(QStringLiteral("file is not a database")), 1);
}

void TestStoreReasons::everyResultCodeHasItsSentence_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("engineWords");
    // The primary codes run without a gap from 1 (SQLITE_ERROR) to 26 (SQLITE_NOTADB), each with
    // the words SQLite itself has for it.
    for (int code = SQLITE_ERROR; code <= SQLITE_NOTADB; ++code)
        QTest::newRow(sqlite3_errstr(code)) << code << QString::fromUtf8(sqlite3_errstr(code));
    // Extended codes, the engine's words with a stop and brackets of their own, and none.
    QTest::newRow("moved") << int(SQLITE_READONLY_DBMOVED) << "attempt to write a readonly database";
    // These words bring a stop and a pair of brackets, which the sentence must absorb: it has to
    // end in ")." and not in "..".
    QTest::newRow("integrity") << int(SQLITE_CORRUPT) << "Page 5: btreeInitPage() returns error code 11.";
    QTest::newRow("no words") << int(SQLITE_FULL) << "";
}

// Each result code, primary or extended, gives a sentence of its own kind: Russian, naming the
// file, with the engine's words once at the end and no bracket inside another.
void TestStoreReasons::everyResultCodeHasItsSentence()
{
    QFETCH(int, code);
    QFETCH(QString, engineWords);
    const QString file = QStringLiteral("/папка/child.tlv");
    // This test makes no file: code, words and path go straight to SqliteReasons, so codes that
    // are hard to provoke are covered too.
    const QString sentence = SqliteReasons::of(code, engineWords, file);
    const QString problem = russianSentenceProblem(sentence);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(": ") + sentence));
    QVERIFY2(sentence.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(file))),
             qPrintable(sentence));
    QVERIFY(sentence.endsWith(QLatin1Char('.')));
    QVERIFY(!sentence.endsWith(QLatin1String("..")));
    const bool endsWithWords = sentence.endsWith(QLatin1String(")."));
    if (engineWords.isEmpty())
        QVERIFY2(!sentence.contains(QLatin1Char('(')), qPrintable(sentence));
    else
        QVERIFY2(endsWithWords, qPrintable(sentence));
    // Not the sentence for an unknown reason, but for the codes the engine never gives a file.
    const QString unknown = SqliteReasons::of(0, engineWords, file);
    // The low byte of an extended code is its primary code: SQLITE_READONLY_DBMOVED is 1032, and
    // 1032 & 0xff is 8, SQLITE_READONLY, which is not in this list, so a reason of its own is
    // expected.
    const bool known = !QList<int>{SQLITE_INTERNAL, SQLITE_ABORT,  SQLITE_NOTFOUND, SQLITE_EMPTY,
                                   SQLITE_SCHEMA,   SQLITE_MISUSE, SQLITE_FORMAT,   SQLITE_RANGE}
                            .contains(code & 0xff);
    // Works both ways: a code outside the list must not fall back to the unknown sentence, and a
    // listed one must. Giving a listed code its own reason means taking it off the list.
    QCOMPARE(sentence != unknown, known);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStoreReasons)
#include "tst_storereasons.moc"
