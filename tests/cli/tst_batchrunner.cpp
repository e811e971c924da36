/*
 * Runs BatchRunner on small made-up jobs and checks what it returns and what it writes to two
 * streams held in memory. A test makes the streams, hands them to a runner, sets the number of
 * workers, calls run() with a list of names and a job, and then compares the exit status and the
 * captured text. The names are mostly labels that the jobs don't open; what a job does is decided
 * by its index or by variables the test shares with it. Concurrency is checked from inside the
 * jobs, by a rendezvous, by a count of jobs under way and by real SQLite connections on the worker
 * threads.
 */
#include "batchrunner.h"
#include "clioptions.h"
#include "dbconnection.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// Standard output and error captured in memory.
struct CapturedStreams
{
    // streams() hands out the addresses of these buffers, so the object has to outlive the runner
    // that writes to them; the tests declare it first for that reason.
    QBuffer out;
    QBuffer err;

    CapturedStreams()
    {
        // A QBuffer refuses writes until it is opened, so this must come before a runner gets the
        // streams.
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    ConsoleStreams streams(bool terminal = false) { return {&out, &err, terminal}; }
    QString outText() const { return QString::fromUtf8(out.data()); }
    QString errText() const { return QString::fromUtf8(err.data()); }
};

QStringList numberedFiles(int count)
{
    // Numbered from 0, so the number in a name equals the index the job receives. The space and
    // the Cyrillic letters also pass through the printed lines.
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(QStringLiteral("оценка %1.tlv").arg(i));
    return files;
}

// Counts the jobs running at once and keeps the highest count.
class Overlap
{
public:
    void enter()
    {
        // Takes the count this very job produced; reading m_running again later could give the
        // count of another moment.
        const int now = ++m_running;
        int seen = m_peak.load();
        // Raises the peak without a lock. When the exchange fails, seen is loaded with the present
        // peak and the comparison is made again, so a higher value stored by another thread is not
        // overwritten. With now 2 and a peak of 1 the peak becomes 2; with now 1 and a peak of 2
        // the loop is not entered.
        while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --m_running; }
    int peak() const { return m_peak.load(); }

private:
    std::atomic<int> m_running{0};
    std::atomic<int> m_peak{0};
};

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table of rows
// for the test of the same name, which then runs once for each row.
class TestBatchRunner : public QObject
{
    Q_OBJECT

private slots:
    void linesInInputOrderWhateverOrderJobsEnd();
    void exitStatusAndFailureLines_data();
    void exitStatusAndFailureLines();
    void progressOnlyOnATerminalWithManyFiles_data();
    void progressOnlyOnATerminalWithManyFiles();
    void twoWorkersRunTwoJobsAtOnce();
    void oneWorkerRunsOneJobAtATime();
    void workersNeverExceedTheFiles();
    void jobsOpenTheirOwnConnectionsInParallel();
    void noFilesNoWork();
};

// The last files end first; the lines still follow the input.
void TestBatchRunner::linesInInputOrderWhateverOrderJobsEnd()
{
    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(3);
    const QStringList files = numberedFiles(6);
    const int status = runner.run(files, [](const QString& file, int index) {
        // Sleeps 60 ms for index 0 down to 10 ms for index 5. When the first three jobs start
        // together, 2 ends before 1 and 1 before 0, so lines printed as jobs end would come out in
        // the wrong order.
        QThread::msleep(10 * (6 - index));
        // One failure in the middle shows that its line goes to the error stream, while the lines
        // after it still reach the output in order.
        if (index == 2)
            return JobResult::failure(QStringLiteral("причина ") + QString::number(index));
        return JobResult::success(file + QStringLiteral(": в порядке"));
    });
    QCOMPARE(status, int(ExitFileFailed));
    QCOMPARE(captured.outText(), QStringLiteral("оценка 0.tlv: в порядке\nоценка 1.tlv: в порядке\n"
                                                "оценка 3.tlv: в порядке\nоценка 4.tlv: в порядке\n"
                                                "оценка 5.tlv: в порядке\n"));
    QCOMPARE(captured.errText(), QStringLiteral("оценка 2.tlv: причина 2\n"));
}

void TestBatchRunner::exitStatusAndFailureLines_data()
{
    QTest::addColumn<QString>(
        "outcomes"); // one letter per file: s success, f failure, x exception, u unknown throw,
                     // c and C a success and a failure with control characters
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("every file succeeds") << "ss" << 0 << "0 готов\n1 готов\n"
                                         << "";
    QTest::newRow("one of three fails, the others are done") << "sfs" << 1 << "0 готов\n2 готов\n"
                                                             << "/data/1.tlv: Файл «1» поврежден.\n";
    QTest::newRow("every file fails")
        << "ff" << 1 << ""
        << "/data/0.tlv: Файл «0» поврежден.\n/data/1.tlv: Файл «1» поврежден.\n";
    // The message travels through std::exception::what() as UTF-8 bytes, so the row also checks
    // that the Cyrillic text comes back whole.
    QTest::newRow("an exception is a failure with its message")
        << "xs" << 1 << "1 готов\n"
        << "/data/0.tlv: Не удалось открыть файл «0» (database disk image is malformed).\n";
    QTest::newRow("an unknown throw is a failure too")
        << "u" << 1 << ""
        << "/data/0.tlv: Непредвиденная ошибка при обработке файла.\n";
    QTest::newRow("a success without a line prints nothing") << "e" << 0 << ""
                                                             << "";
    // A name or a text read from a file stays on its one line and cannot steer the terminal.
    QTest::newRow("control characters are shown escaped")
        << "cC" << 1 << "0 готов\\nподделка: в порядке \\x1b[2J\\t\\u202e\n"
        << "/data/1.tlv: дата «\\x1b]0;x\\x07» \\r\\x9b\n";
}

void TestBatchRunner::exitStatusAndFailureLines()
{
    QFETCH(QString, outcomes);
    QStringList files;
    // The paths need not exist: the job ignores its file argument and goes by the index alone.
    for (int i = 0; i < outcomes.size(); ++i)
        files.append(QStringLiteral("/data/%1.tlv").arg(i));

    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(2);
    const int status = runner.run(files, [&](const QString&, int index) {
        const QString n = QString::number(index);
        // The letter at the job's index chooses its outcome: in "sfs" the job with index 1 fails.
        // A letter without a case of its own, such as s, takes the default and succeeds with a
        // line.
        switch (outcomes[index].toLatin1()) {
        case 'f':
            return JobResult::failure(QStringLiteral("Файл «%1» поврежден.").arg(n));
        case 'x':
            throw std::runtime_error(
                QStringLiteral("Не удалось открыть файл «%1» (database disk image is malformed).")
                    .arg(n)
                    .toStdString());
        case 'u':
            // An int is not a std::exception, so it has no message to show and the general
            // sentence is expected.
            throw 42;
        case 'e':
            // A success that carries no text: the row for it expects both streams to stay empty.
            return JobResult::success();
        case 'c':
            return JobResult::success(n + QStringLiteral(" готов\nподделка: в порядке \x1b[2J\t") +
                                      QChar(0x202e));
        case 'C':
            return JobResult::failure(QStringLiteral("дата «\x1b]0;x\x07» \r") + QChar(0x9b));
        default:
            return JobResult::success(n + QStringLiteral(" готов"));
        }
    });
    // QTEST compares with the named column of the current row.
    QTEST(status, "status");
    QTEST(captured.outText(), "out");
    QTEST(captured.errText(), "err");
}

void TestBatchRunner::progressOnlyOnATerminalWithManyFiles_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("progress");
    // Both conditions must hold for progress to show; each of the other two rows takes one of them
    // away.
    QTest::newRow("terminal, many files") << true << 4 << true;
    QTest::newRow("terminal, one file") << true << 1 << false;
    QTest::newRow("pipe or file, many files") << false << 4 << false;
}

void TestBatchRunner::progressOnlyOnATerminalWithManyFiles()
{
    QFETCH(bool, terminal);
    QFETCH(int, files);
    CapturedStreams captured;
    BatchRunner runner(captured.streams(terminal));
    runner.setWorkerCount(2);
    QCOMPARE(runner.run(numberedFiles(files),
                        [](const QString&, int) { return JobResult::success(QStringLiteral("ok")); }),
             int(ExitSuccess));
    const QString err = captured.errText();
    QFETCH(bool, progress);
    if (!progress) {
        // Nothing at all may reach the error stream here, since these jobs succeed and a progress
        // text would be the one thing written to it.
        QCOMPARE(err, QString());
        return;
    }
    // The one argument fills both places: with 4 files the text looked for ends in "4 из 4", the
    // count once the last job is done.
    QVERIFY2(err.contains(QStringLiteral("Обработано файлов: %1 из %1").arg(files)), qPrintable(err));
    // The progress line is erased at the end: what follows on the terminal starts clean.
    QVERIFY(err.endsWith(QLatin1Char('\r')));
    // Takes the text between the last two carriage returns. In "A\r   \r" the parts are "A", the
    // spaces and an empty end, so -2 is the spaces that wiped the line; anything left after
    // trimming would still be seen on the terminal.
    const QString lastLine = err.section(QLatin1Char('\r'), -2, -2);
    QCOMPARE(lastLine.trimmed(), QString());
    QCOMPARE(captured.outText(), QStringLiteral("ok\n").repeated(files));
}

// Two jobs wait for each other: they can only both finish when they run at the same time.
void TestBatchRunner::twoWorkersRunTwoJobsAtOnce()
{
    std::mutex mutex;
    std::condition_variable arrived;
    // Shared by both jobs and touched under the mutex.
    int count = 0;
    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(2);
    const int status = runner.run(numberedFiles(2), [&](const QString&, int) {
        std::unique_lock<std::mutex> lock(mutex);
        ++count;
        arrived.notify_all();
        // Waiting releases the mutex, which lets the other job in. The condition is looked at
        // before sleeping, so the second job finds count at 2 and goes straight on, and a
        // notification sent early is not missed. The limit of 30 seconds turns a runner that works
        // one job at a time into a failed test instead of a hang.
        if (!arrived.wait_for(lock, std::chrono::seconds(30), [&] { return count == 2; }))
            return JobResult::failure(QStringLiteral("the other job never started"));
        return JobResult::success();
    });
    // Compared before the status, so that a failure shows the job's reason and not just a number.
    QCOMPARE(captured.errText(), QString());
    QCOMPARE(status, int(ExitSuccess));
}

void TestBatchRunner::oneWorkerRunsOneJobAtATime()
{
    Overlap overlap;
    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(1);
    QCOMPARE(runner.run(numberedFiles(5),
                        [&](const QString&, int) {
                            overlap.enter();
                            // Keeps the job under way long enough for a second one to overlap it,
                            // if the runner were to start one.
                            QThread::msleep(5);
                            overlap.leave();
                            return JobResult::success();
                        }),
             int(ExitSuccess));
    // A peak of 1 also shows that jobs did run; with none it would be 0.
    QCOMPARE(overlap.peak(), 1);
}

// Never more threads, and so never more reports in memory, than were asked for or needed.
void TestBatchRunner::workersNeverExceedTheFiles()
{
    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(8);
    // The smaller of the two numbers counts: 8 workers asked for and 3 files give 3, while 20
    // files give 8.
    QCOMPARE(runner.workerCountFor(3), 3);
    QCOMPARE(runner.workerCountFor(20), 8);
    // With 0 the number comes from the machine: its ideal thread count, at least 1. The 1000 files
    // are there so that the number of files is not the limit.
    runner.setWorkerCount(0);
    QCOMPARE(runner.workerCountFor(1000), std::max(1, QThread::idealThreadCount()));
    QCOMPARE(runner.workerCountFor(1), 1);
}

// The way the verbs use it: every job opens, reads and closes its own SQLite connection on
// its worker thread, many at once, and none of them disturbs another.
void TestBatchRunner::jobsOpenTheirOwnConnectionsInParallel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("оценка.tlv"));
    {
        // The inner block ends this connection before the jobs open the file.
        DbConnection setup(DbConnection::uniqueName(QStringLiteral("setup")), DbConnection::Access::ReadWrite,
                           80);
        // The file is made first, with no bytes in it; SQLite takes an empty file for an empty
        // database, and the table below is its first content.
        QFile create(path);
        QVERIFY(create.open(QIODevice::WriteOnly));
        create.close();
        setup.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
        setup.open();
        QSqlQuery query(setup.database());
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE T (x INTEGER)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO T VALUES (7)")));
    }

    const QThread* mainThread = QThread::currentThread();
    CapturedStreams captured;
    BatchRunner runner(captured.streams());
    runner.setWorkerCount(2);
    const int status = runner.run(numberedFiles(16), [&](const QString&, int index) {
        // A Qt SQL connection may be used just in the thread that made it, so the job first makes
        // sure it is on a worker and the test does exercise other threads.
        if (QThread::currentThread() == mainThread)
            return JobResult::failure(QStringLiteral("ran on the main thread"));
        // Qt keeps connections in one register by name for the whole process, so jobs that run
        // together need different names. The query is declared after the connection and is
        // therefore destroyed before it.
        DbConnection connection(DbConnection::uniqueName(QStringLiteral("job")),
                                DbConnection::Access::ReadOnly, 80);
        connection.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
        connection.open();
        QSqlQuery query(connection.database());
        if (!query.exec(QStringLiteral("SELECT x FROM T")) || !query.next())
            return JobResult::failure(query.lastError().text());
        // Index and value together, such as "3=7", show that the job read the row and that its
        // line stands in its place.
        return JobResult::success(QStringLiteral("%1=%2").arg(index).arg(query.value(0).toInt()));
    });
    QCOMPARE(captured.errText(), QString());
    QCOMPARE(status, int(ExitSuccess));
    QStringList expected;
    for (int i = 0; i < 16; ++i)
        expected.append(QStringLiteral("%1=7").arg(i));
    QCOMPARE(captured.outText(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestBatchRunner::noFilesNoWork()
{
    CapturedStreams captured;
    // Set up as a terminal on purpose: with no files even that must bring out no progress text.
    BatchRunner runner(captured.streams(true));
    bool called = false;
    QCOMPARE(runner.run({},
                        [&](const QString&, int) {
                            called = true;
                            return JobResult::success();
                        }),
             int(ExitSuccess));
    QVERIFY(!called);
    QCOMPARE(captured.errText(), QString());
}

// The tests need no windows, so the main function made here starts a QCoreApplication and runs
// without a display.
QTEST_GUILESS_MAIN(TestBatchRunner)
#include "tst_batchrunner.moc"
