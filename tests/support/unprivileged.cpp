/*
 * Reruns the current test case as an unprivileged user when the suite runs as root. ranInChild
 * looks up the account, has prepareHome build a folder that account owns, and starts a copy of the
 * test program there through setpriv with just this case selected. The child enters the same
 * function, finds it is not root and carries on with the test body. The parent reads the child's
 * output and records a pass or failure as its own.
 */
#include "unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace Unprivileged {

namespace {

const char* const User = "nobody";
const char* const Group = "nogroup";

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// Changing a file's owner takes root, which ranInChild has established before this runs.
bool giveTo(const QString& path, const Account& account)
{
    return ::chown(QFile::encodeName(path).constData(), account.uid, account.gid) == 0;
}

// A folder of its own for the child: its copy of the test program, the shipped data files, its
// temporary files and its runtime folder. A root-made temporary folder is closed to others, so
// it is handed over to the user.
bool prepareHome(const QString& home, const Account& account, QString* program)
{
    const QString bin = home + QStringLiteral("/bin");
    const QString tmp = home + QStringLiteral("/tmp");
    const QString run = home + QStringLiteral("/run");
    if (!QDir().mkpath(bin) || !QDir().mkpath(tmp) || !QDir().mkpath(run))
        return false;
    *program = bin + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A copy is run because the build folder may be closed to the other user. The copy keeps the
    // executable permission.
    if (!QFile::copy(QCoreApplication::applicationFilePath(), *program))
        return false;
    for (const char* name : {"Talvenor.db", "Template.dat"}) {
        const QString source = QStringLiteral(TALVENOR_BIN_DIR "/") + QLatin1String(name);
        // A data file that was not built is passed over; one that exists but cannot be copied
        // fails the preparation.
        if (QFileInfo::exists(source) && !QFile::copy(source, bin + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    // A runtime folder is expected to be open to its owner alone, so this is mode 0700.
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& path : {home, bin, tmp, run})
        if (!giveTo(path, account))
            return false;
    for (const QFileInfo& file : QDir(bin).entryInfoList(QDir::Files))
        if (!giveTo(file.filePath(), account))
            return false;
    return true;
}

} // namespace

bool ranInChild()
{
    // Also what ends the recursion: in the child the effective user is no longer root.
    if (::geteuid() != 0)
        return false;

    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd* user = ::getpwnam(User);
    const group* nogroup = ::getgrnam(Group);
    // QVERIFY2 leaves the enclosing function with a plain return, which a function returning bool
    // cannot have. In the lambda it ends just the lambda, and true is still returned, so the
    // caller does not go on as root after a failure.
    [&] {
        QVERIFY2(!setpriv.isEmpty(), "setpriv is missing: install util-linux (scripts/install-deps.sh)");
        QVERIFY2(user && nogroup, "the user nobody or the group nogroup is missing");
        const Account account{user->pw_uid, nogroup->gr_gid};

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QString program;
        QVERIFY2(prepareHome(home.path(), account, &program), "cannot prepare a folder for the user nobody");

        const QString function = QString::fromLatin1(QTest::currentTestFunction());
        const QString tag = QString::fromLocal8Bit(QTest::currentDataTag());
        // Qt Test's command line takes "function:tag" for one data row and the bare function name
        // when there is no data.
        const QString testCase = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("TMPDIR"), home.path() + QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        environment.insert(QStringLiteral("TALVENOR_TEST_DATA_DIR"), home.path() + QStringLiteral("/bin"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(home.path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The supplementary groups are cleared too, as root's would otherwise stay with the child
        // and could grant access. The "--" ends setpriv's own options.
        child.start(setpriv, {QStringLiteral("--reuid=") + QLatin1String(User),
                              QStringLiteral("--regid=") + QLatin1String(Group),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), program, testCase});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY2(child.waitForFinished(240000), "the unprivileged run did not finish");
        const QString output = QString::fromLocal8Bit(child.readAll());
        // The case itself must have run and passed there, not been skipped.
        const QRegularExpression passed(
            QStringLiteral("^PASS   : \\w+::%1\\(%2\\)$")
                .arg(QRegularExpression::escape(function), QRegularExpression::escape(tag)),
            QRegularExpression::MultilineOption);
        const bool ran = passed.match(output).hasMatch();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ran,
                 qPrintable(QStringLiteral("as the user nobody, %1 did not pass:\n%2")
                                .arg(testCase, output.right(4000))));
        qInfo("%s ran as the user nobody", qPrintable(testCase));
    }();
    return true;
}

} // namespace Unprivileged
