// Typed comments survive the end of the program from outside: the real window, offscreen in a
// driver process, types into its comment boxes at a steady pace. Killed with SIGKILL at random
// moments, the file holds everything typed more than two seconds before the kill (and nothing
// that was not typed); ended with SIGTERM or SIGHUP, it stores everything typed, ends normally
// and leaves no lock behind.
#include "assessmentfilecheck.h"
#include "assessmentfilelock.h"
#include "assessmentstore.h"
#include "questionnairefixture.h"
#include "testdb.h"
#include "typingscript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int Boxes = 3;
// About 65 characters a second: a fast typist.
constexpr int KeyIntervalMs = 15;
// Typed longer ago than this before a kill, a character must be in the file.
constexpr qint64 AllowedLossMs = 2000;

// Question 1, answered yes, shows three fields with empty comments.
void writeQuestionnaire(const QString& folder)
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 12, 1).skill(QStringLiteral("1"), 13, 2).skill(QStringLiteral("1"), 14, 3);
    q.answeredYes.insert(QStringLiteral("1"));
    q.writeInto(folder);
}

// The keys the driver announced: for each box, the count of characters with the time the test
// read the line (the driver writes it as soon as the box holds the key).
struct KeyLog
{
    QVector<QVector<qint64>> timeOfCharacter = QVector<QVector<qint64>>(Boxes);
    QByteArray unfinished;
    bool ready = false;
    QByteArray failure;

    void read(const QByteArray& bytes, qint64 now)
    {
        QByteArray text = unfinished + bytes;
        const int end = text.lastIndexOf('\n');
        unfinished = text.mid(end + 1);
        text.truncate(end + 1);
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.first() == "READY") {
                ready = true;
            } else if (parts.first() == "FAILED") {
                failure = line;
            } else if (parts.first() == "K" && parts.size() == 3) {
                QVector<qint64>& times = timeOfCharacter[parts.at(1).toInt()];
                while (times.size() < parts.at(2).toInt())
                    times.append(now);
            }
        }
    }
    int typed(int box) const { return int(timeOfCharacter.at(box).size()); }
};

struct Driver
{
    QProcess process;
    KeyLog keys;
    QElapsedTimer clock;

    bool start(const QString& folder, quint32 seed)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TYPING_DRIVER),
                      {folder, QString::number(seed), QString::number(KeyIntervalMs)});
        if (!process.waitForStarted(10000))
            return false;
        clock.start();
        while (!keys.ready && keys.failure.isEmpty() && clock.elapsed() < 60000 &&
               process.state() == QProcess::Running)
            poll();
        return keys.ready;
    }
    void poll()
    {
        process.waitForReadyRead(5);
        keys.read(process.readAllStandardOutput(), clock.elapsed());
    }
    void runFor(qint64 ms)
    {
        const qint64 until = clock.elapsed() + ms;
        while (clock.elapsed() < until && process.state() == QProcess::Running)
            poll();
    }
    // Sends the signal; gives the moment it was sent.
    qint64 end(int signalNumber)
    {
        const qint64 at = clock.elapsed();
        ::kill(pid_t(process.processId()), signalNumber);
        process.waitForFinished(30000);
        keys.read(process.readAllStandardOutput(), clock.elapsed());
        return at;
    }
};

// The comments of fields 12, 13 and 14 as the boxes held them.
QStringList storedComments(const QString& file)
{
    QStringList comments;
    for (int field = 12; field < 12 + Boxes; ++field) {
        QString stored =
            TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
                .toString();
        comments.append(stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    return comments;
}

} // namespace

class TestTypingCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileTypingLosesAtMostTheLastMoments();
    void endedBySignalStoresEverythingTyped_data();
    void endedBySignalStoresEverythingTyped();
};

void TestTypingCrash::killedWhileTypingLosesAtMostTheLastMoments()
{
    // A new seed each run, shown so that a failing run can be repeated.
    const quint32 seed = qEnvironmentVariableIsSet("TALVENOR_CRASH_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TALVENOR_CRASH_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("seed %u (set TALVENOR_CRASH_SEED to repeat)", seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const int kills = 8;
    qint64 charactersTyped = 0;
    qint64 charactersStored = 0;
    int largestLossCharacters = 0;
    qint64 largestLossMs = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(kill));
        QVERIFY(QDir().mkpath(folder));
        writeQuestionnaire(folder);
        Driver driver;
        QVERIFY2(driver.start(folder, random.generate()), driver.keys.failure.isEmpty()
                                                              ? "the driver did not start"
                                                              : driver.keys.failure.constData());
        driver.runFor(2500 + random.bounded(4000));
        QCOMPARE(driver.process.state(), QProcess::Running);
        const qint64 killedAt = driver.end(SIGKILL);
        QCOMPARE(driver.process.exitStatus(), QProcess::CrashExit);

        // The file opens as the window opens it.
        const QString file = QDir(folder).filePath(QStringLiteral("child.tlv"));
        AssessmentFileCheck check(file, QStringLiteral("dd.MM.yyyy"));
        check.run();
        const QString problem = check.problem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList stored = storedComments(file);

        int lossCharacters = 0;
        qint64 firstLostAt = -1;
        for (int box = 0; box < Boxes; ++box) {
            const QString script = typingScript(box);
            const int typed = driver.keys.typed(box);
            const int length = int(stored.at(box).size());
            // Exactly what was typed, never more.
            QVERIFY2(length <= typed && stored.at(box) == script.left(length),
                     qPrintable(QStringLiteral("kill %1, box %2: the file holds %3 characters that were not "
                                               "typed so")
                                    .arg(kill)
                                    .arg(box)
                                    .arg(length)));
            const QVector<qint64>& times = driver.keys.timeOfCharacter.at(box);
            const int due = int(std::count_if(times.cbegin(), times.cend(),
                                              [&](qint64 at) { return at <= killedAt - AllowedLossMs; }));
            QVERIFY2(length >= due,
                     qPrintable(QStringLiteral("kill %1, box %2: %3 characters typed more than "
                                               "2 s before the kill, %4 stored")
                                    .arg(kill)
                                    .arg(box)
                                    .arg(due)
                                    .arg(length)));
            lossCharacters += typed - length;
            if (length < typed && (firstLostAt < 0 || times.at(length) < firstLostAt))
                firstLostAt = times.at(length);
            charactersTyped += typed;
            charactersStored += length;
        }
        largestLossCharacters = std::max(largestLossCharacters, lossCharacters);
        if (firstLostAt >= 0)
            largestLossMs = std::max(largestLossMs, killedAt - firstLostAt);
    }
    qInfo("%d kills with SIGKILL while typing (one key every %d ms into %d comment boxes): %lld characters "
          "typed, %lld stored; largest loss at a kill: %d characters, typed over the last %.2f s before it",
          kills, KeyIntervalMs, Boxes, charactersTyped, charactersStored, largestLossCharacters,
          double(largestLossMs) / 1000.0);
    QVERIFY(charactersStored > 0);
}

void TestTypingCrash::endedBySignalStoresEverythingTyped_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTypingCrash::endedBySignalStoresEverythingTyped()
{
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    writeQuestionnaire(dir.path());
    Driver driver;
    QVERIFY2(driver.start(dir.path(), QRandomGenerator::global()->generate()),
             driver.keys.failure.isEmpty() ? "the driver did not start" : driver.keys.failure.constData());
    driver.runFor(1500);
    QCOMPARE(driver.process.state(), QProcess::Running);

    driver.end(signalNumber);

    QCOMPARE(driver.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.process.exitCode(), 0);
    const QString file = dir.filePath(QStringLiteral("child.tlv"));
    const QStringList stored = storedComments(file);
    int typed = 0;
    for (int box = 0; box < Boxes; ++box) {
        QCOMPARE(stored.at(box), typingScript(box).left(driver.keys.typed(box)));
        typed += driver.keys.typed(box);
    }
    QVERIFY(typed > 0);
    QVERIFY(!QFile::exists(AssessmentFileLock::lockPathOf(file)));
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
}

QTEST_GUILESS_MAIN(TestTypingCrash)
#include "tst_typingcrash.moc"
