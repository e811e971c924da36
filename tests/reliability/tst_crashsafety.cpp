// A writer killed at random moments never damages the assessment file nor loses a write that
// had returned: a driver process rates and comments through the program's own store, the test
// kills it with SIGKILL again and again, and after every kill the file passes the program's
// check, passes SQLite's integrity check and holds every confirmed rating and comment.
#include "assessmentfilecheck.h"
#include "assessmentstore.h"
#include "crashcomment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// What the driver said before it was killed: the writes that returned, and the one under way.
struct DriverLog
{
    QHash<int, int> ratings;      // rowid -> rating
    QHash<int, quint32> comments; // field -> serial of its comment
    enum class Pending { None, Rating, Comment } pending = Pending::None;
    int pendingKey = 0;
    quint32 pendingValue = 0;
    int confirmed = 0;
    QByteArray unfinishedLine;

    void read(const QByteArray& bytes)
    {
        QByteArray text = unfinishedLine + bytes;
        const int end = text.lastIndexOf('\n');
        unfinishedLine = text.mid(end + 1);
        text.truncate(end + 1);
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.first() == "R" || parts.first() == "C") {
                pending = parts.first() == "R" ? Pending::Rating : Pending::Comment;
                pendingKey = parts.at(1).toInt();
                pendingValue = parts.at(2).toUInt();
            } else if (parts.first() == "D") {
                if (pending == Pending::Rating)
                    ratings.insert(pendingKey, int(pendingValue));
                else if (pending == Pending::Comment)
                    comments.insert(pendingKey, pendingValue);
                pending = Pending::None;
                ++confirmed;
            }
        }
    }
};

int countRows(const QString& path, const QString& table)
{
    AssessmentStore store;
    store.connect(path);
    DbQuery query(store.connection());
    query.open(QStringLiteral("SELECT count(*) AS n FROM ") + table, {});
    return query.integer(0, QStringLiteral("n"));
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLosesNothing();
};

void TestCrashSafety::killedWriterLosesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("child.tlv"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const int skills = countRows(path, QStringLiteral("User"));
    QVERIFY(skills > 0);

    // A new seed each run, shown so that a failing run can be repeated.
    const quint32 seed = qEnvironmentVariableIsSet("TALVENOR_CRASH_SEED")
                             ? qEnvironmentVariableIntValue("TALVENOR_CRASH_SEED")
                             : QRandomGenerator::global()->generate();
    qInfo("seed %u (set TALVENOR_CRASH_SEED to repeat)", seed);
    QRandomGenerator random(seed);

    const int killPoints = 10;
    DriverLog log;
    int ratingsChecked = 0;
    int commentsChecked = 0;
    int hotJournals = 0;
    for (int kill = 0; kill < killPoints; ++kill) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        driver.start(QStringLiteral(CRASH_DRIVER),
                     {path, QString::number(random.generate()), QString::number(skills)});
        QVERIFY2(driver.waitForStarted(10000), qPrintable(driver.errorString()));

        // Read until the driver is at work, then for a random while, then kill it.
        QElapsedTimer clock;
        clock.start();
        log.unfinishedLine.clear();
        QByteArray first;
        while (!first.contains('\n') && clock.elapsed() < 20000 && driver.state() == QProcess::Running) {
            driver.waitForReadyRead(50);
            first += driver.readAllStandardOutput();
        }
        QVERIFY2(first.startsWith("READY\n"), first.constData());
        log.read(first.mid(6));
        const int killAfterMs = int(random.bounded(20, 300));
        clock.restart();
        while (clock.elapsed() < killAfterMs) {
            driver.waitForReadyRead(5);
            log.read(driver.readAllStandardOutput());
        }
        QVERIFY(driver.state() == QProcess::Running);
        ::kill(pid_t(driver.processId()), SIGKILL);
        QVERIFY(driver.waitForFinished(10000));
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
        log.read(driver.readAllStandardOutput());
        if (QFile::exists(path + QStringLiteral("-journal")))
            ++hotJournals;

        // The file opens as the program opens it, and it is sound.
        AssessmentFileCheck check(path, QStringLiteral("dd.MM.yyyy"));
        check.run();
        const QString problem = check.problem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        AssessmentStore store;
        store.connect(path);
        DbQuery integrity(store.connection());
        integrity.open(QStringLiteral("PRAGMA integrity_check"), {});
        QCOMPARE(integrity.text(0, QStringLiteral("integrity_check")), QStringLiteral("ok"));

        // Every write that returned is there; the one under way may or may not be.
        for (auto it = log.ratings.begin(); it != log.ratings.end(); ++it) {
            const int stored = store.readValue(it.key()).value_or(-1);
            const bool underWay = log.pending == DriverLog::Pending::Rating && log.pendingKey == it.key();
            if (underWay && stored == int(log.pendingValue))
                it.value() = stored;
            QVERIFY2(stored == it.value(), qPrintable(QStringLiteral("kill %1: rowid %2 holds %3, not %4")
                                                          .arg(kill)
                                                          .arg(it.key())
                                                          .arg(stored)
                                                          .arg(it.value())));
            ++ratingsChecked;
        }
        for (auto it = log.comments.begin(); it != log.comments.end(); ++it) {
            const QString stored = store.readFieldComment(it.key());
            const bool underWay = log.pending == DriverLog::Pending::Comment && log.pendingKey == it.key();
            if (underWay && stored == crashComment(log.pendingValue))
                it.value() = log.pendingValue;
            QVERIFY2(stored == crashComment(it.value()),
                     qPrintable(QStringLiteral("kill %1: comment of field %2 is not number %3")
                                    .arg(kill)
                                    .arg(it.key())
                                    .arg(it.value())));
            ++commentsChecked;
        }
        log.pending = DriverLog::Pending::None;
    }
    qInfo("%d kill points, %d writes confirmed, %d ratings and %d comments checked after kills, "
          "%d kills left a journal to roll back",
          killPoints, log.confirmed, ratingsChecked, commentsChecked, hotJournals);
    QVERIFY(log.confirmed > 0);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
