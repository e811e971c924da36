// The mark that an assessment file is in use: what the lock file says, whose lock counts as
// another window's, and that a window removes only its own lock.
#include "assessmentfilelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray lockNaming(const QString& machine, qint64 pid)
{
    return "Talvenor\nuser=petrova\nmachine=" + machine.toUtf8() + "\npid=" + QByteArray::number(pid) +
           "\nsince=2024-03-12T10:15:00.000\n";
}

qint64 goneProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId();
}

} // namespace

class TestFileLock : public QObject
{
    Q_OBJECT

private slots:
    void lockNamesWhoAndSinceWhen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ребёнок 1.tlv"));
        AssessmentFileLock lock;
        QVERIFY(lock.acquire(file));
        QCOMPARE(lock.lockPath(), dir.filePath(QStringLiteral(".~lock.ребёнок 1.tlv#")));
        const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::readOwner(lock.lockPath());
        QVERIFY(owner);
        const AssessmentFileLock::Owner self = AssessmentFileLock::thisProcess();
        QCOMPARE(owner->user, self.user);
        QCOMPARE(owner->machine, QSysInfo::machineHostName());
        QCOMPARE(owner->processId, QCoreApplication::applicationPid());
        QVERIFY(owner->since.isValid());
        // This process's own lock is no other window's.
        QVERIFY(!AssessmentFileLock::otherOwnerOf(file));
        lock.release();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".~lock.ребёнок 1.tlv#"))));
    }

    void whoseLockCounts_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("other");
        const QString here = QSysInfo::machineHostName();
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("a live process of this machine") << lockNaming(here, ::getppid()) << true;
        QTest::newRow("a process of this machine that is gone") << lockNaming(here, goneProcess()) << false;
        QTest::newRow("another machine") << lockNaming(QStringLiteral("КАБИНЕТ-2"), 1234) << true;
        QTest::newRow("not a lock of ours")
            << QByteArray("alice,PC,alice,12.03.2024 10:15,file:///x;") << false;
        QTest::newRow("empty, as a crash may leave it") << QByteArray("") << false;
        QTest::newRow("no process named")
            << QByteArray("Talvenor\nuser=a\nmachine=b\nsince=2024-03-12T10:15:00\n") << false;
    }

    void whoseLockCounts()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, other);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        if (!lock.isNull())
            writeText(AssessmentFileLock::lockPathOf(file), lock);
        const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::otherOwnerOf(file);
        QCOMPARE(bool(owner), other);
        if (owner) {
            QCOMPARE(owner->user, QStringLiteral("petrova"));
            QCOMPARE(owner->since, QDateTime(QDate(2024, 3, 12), QTime(10, 15)));
        }
    }

    // A second window that opened the file anyway wrote its own lock: the first window, when
    // it leaves the file, must not take that one away.
    void releaseLeavesAnotherWindowsLock()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        AssessmentFileLock lock;
        QVERIFY(lock.acquire(file));
        const QByteArray theirs = lockNaming(QSysInfo::machineHostName(), ::getppid());
        writeText(lock.lockPath(), theirs);

        lock.release();

        QFile left(AssessmentFileLock::lockPathOf(file));
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), theirs);
    }

    // Taking a file over replaces the lock found there; leaving it removes the lock.
    void acquireReplacesAndTheDestructorReleases()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        writeText(AssessmentFileLock::lockPathOf(file), lockNaming(QStringLiteral("КАБИНЕТ-2"), 1234));
        {
            AssessmentFileLock lock;
            QVERIFY(lock.acquire(file));
            QCOMPARE(AssessmentFileLock::readOwner(lock.lockPath())->processId,
                     QCoreApplication::applicationPid());
        }
        QVERIFY(!QFile::exists(AssessmentFileLock::lockPathOf(file)));
    }

    // A window that opened the file through a symbolic link in another folder, and one that
    // opened the file itself, find one lock: beside the file, not beside the link.
    void aLinkedFileIsLockedWhereItLies()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        writeText(file, "an assessment");
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("links"))));
        const QString link = dir.filePath(QStringLiteral("links/ребёнок.tlv"));
        QVERIFY(QFile::link(file, link));
        writeText(AssessmentFileLock::lockPathOf(file), lockNaming(QStringLiteral("КАБИНЕТ-2"), 1234));
        const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::otherOwnerOf(link);
        QVERIFY2(owner, "the lock of the file itself was not found through the link");
        QCOMPARE(owner->machine, QStringLiteral("КАБИНЕТ-2"));

        AssessmentFileLock lock;
        QVERIFY(lock.acquire(link));
        QCOMPARE(lock.lockPath(), AssessmentFileLock::lockPathOf(file));
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("links"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("ребёнок.tlv")});
    }

    void aSecondNameFindsTheLock_data()
    {
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("a hard link to the file") << true;
        QTest::newRow("another file of the folder") << false;
    }

    // Another window has the file open under one name; a window that opens it under a second
    // name (a hard link beside it) finds that lock, while a lock of another file does not count.
    void aSecondNameFindsTheLock()
    {
        QFETCH(bool, hardLink);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        writeText(file, "an assessment");
        const QString second = dir.filePath(QStringLiteral("Петя.tlv"));
        if (hardLink)
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
        else
            writeText(second, "another assessment");
        AssessmentFileLock lock;
        QVERIFY(lock.acquire(file));
        // As another live process of this machine wrote it.
        QFile written(lock.lockPath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QByteArray text = written.readAll();
        written.close();
        text.replace("pid=" + QByteArray::number(QCoreApplication::applicationPid()),
                     "pid=" + QByteArray::number(::getppid()));
        writeText(lock.lockPath(), text);

        const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::otherOwnerOf(second);
        QCOMPARE(owner.has_value(), hardLink);
        if (owner)
            QCOMPARE(owner->processId, qint64(::getppid()));
        QVERIFY(AssessmentFileLock::otherOwnerOf(file).has_value());
    }

    void unwritableFolderSaysWhy()
    {
        AssessmentFileLock lock;
        QString reason;
        QVERIFY(!lock.acquire(QStringLiteral("/nonexistent-folder/child.tlv"), &reason));
        QVERIFY2(reason.contains(QStringLiteral("nonexistent-folder")), qPrintable(reason));
        QVERIFY(!lock.isHeld());
    }

    // Something else under the lock's name names nobody, and is neither waited on nor read
    // without end: a named pipe once kept the window from ever showing, a link to /dev/zero
    // filled the memory.
    void somethingElseAsALockNamesNobody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to an endless device") << "zero";
        QTest::newRow("link to another window's lock") << "link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than a lock") << "large";
    }

    void somethingElseAsALockNamesNobody()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("child.tlv"));
        const QString lockPath = AssessmentFileLock::lockPathOf(file);
        const QString other = dir.filePath(QStringLiteral("other lock"));
        writeText(other, lockNaming(QStringLiteral("elsewhere"), 4242));
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lockPath));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(other, lockPath));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(lockPath));
        else
            writeText(lockPath, lockNaming(QStringLiteral("elsewhere"), 4242) + QByteArray(8192, '#'));

        QVERIFY(!AssessmentFileLock::readOwner(lockPath));
        QVERIFY(!AssessmentFileLock::otherOwnerOf(file));
        if (kind == QLatin1String("folder"))
            return;
        // Taken over by a plain lock of this window's own.
        AssessmentFileLock lock;
        QVERIFY(lock.acquire(file));
        const QFileInfo taken(lockPath);
        QVERIFY(taken.isFile() && !taken.isSymLink());
        QVERIFY(AssessmentFileLock::readOwner(lockPath));
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
