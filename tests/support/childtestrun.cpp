/*
 * Starts the running test program again as a child process and turns its end into a bool and a
 * printed report. The constructor, setEnv() and asUnprivilegedUser() only collect settings; run()
 * acts on them, wrapping the program in setpriv when root has asked for less privilege. Parent and
 * child are tied by one environment variable, which the constructor sets and childCase() reads.
 * handOver() and run() look up the same account, so handed-over files belong to the user the child
 * runs as.
 */
#include "childtestrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const char* const ChildCaseVariable = "TALVENOR_TEST_CHILD";
const char* const UnprivilegedUser = "nobody";
const char* const UnprivilegedGroup = "nogroup";

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
    bool found = false;
};

// Copies the ids out, because the C library may reuse the returned records on its next lookup. If
// either name is unknown the ids stay 0, which is root, so callers must test found first.
Account unprivilegedAccount()
{
    const passwd* user = ::getpwnam(UnprivilegedUser);
    const group* team = ::getgrnam(UnprivilegedGroup);
    if (!user || !team)
        return {};
    return {user->pw_uid, team->gr_gid, true};
}

} // namespace

QString ChildTestRun::childCase()
{
    return qEnvironmentVariable(ChildCaseVariable);
}

bool ChildTestRun::runningAsRoot()
{
    return ::geteuid() == 0;
}

bool ChildTestRun::handOver(const QString& path)
{
    if (!runningAsRoot())
        return true;
    const Account account = unprivilegedAccount();
    // The test of found comes first, or a failed lookup would give the path to root. Only the path
    // itself changes hands, not what a folder holds.
    return account.found && ::chown(QFile::encodeName(path).constData(), account.uid, account.gid) == 0;
}

ChildTestRun::ChildTestRun(const QString& caseName)
    : m_case(caseName), m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert(QString::fromLatin1(ChildCaseVariable), caseName);
}

ChildTestRun& ChildTestRun::setEnv(const QString& name, const QString& value)
{
    m_environment.insert(name, value);
    return *this;
}

ChildTestRun& ChildTestRun::asUnprivilegedUser(const QString& programFolder)
{
    // Call setEnv() for an XDG folder after this method: the removal below would drop a value set
    // earlier.
    m_programFolder = programFolder;
    // The settings, caches and runtime folder of the user running the tests are not the child's.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        m_environment.remove(QString::fromLatin1(name));
    return *this;
}

bool ChildTestRun::run()
{
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments;
    if (!m_programFolder.isEmpty()) {
        const QString copy = QDir(m_programFolder).filePath(QFileInfo(program).fileName());
        // QFile::copy() never overwrites, so a copy left by an earlier run in the same folder is
        // used again.
        if (!QFileInfo::exists(copy) && !QFile::copy(program, copy)) {
            m_report = QStringLiteral("cannot copy the test program to %1").arg(copy);
            return false;
        }
        program = copy;
        if (runningAsRoot()) {
            const Account account = unprivilegedAccount();
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (!account.found || setpriv.isEmpty()) {
                m_report = QStringLiteral("cannot drop privileges: setpriv (util-linux) and the user %1 "
                                          "with the group %2 are needed")
                               .arg(QLatin1String(UnprivilegedUser), QLatin1String(UnprivilegedGroup));
                return false;
            }
            // Without --clear-groups the child would keep root's supplementary groups. The "--"
            // ends setpriv's own options, and setpriv then becomes the program, so the exit code
            // tested below is the program's.
            arguments = {QStringLiteral("--reuid=%1").arg(account.uid),
                         QStringLiteral("--regid=%1").arg(account.gid), QStringLiteral("--clear-groups"),
                         QStringLiteral("--"), program};
            program = setpriv;
        }
    }

    QProcess child;
    child.setProcessEnvironment(m_environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!m_programFolder.isEmpty())
        child.setWorkingDirectory(m_programFolder);
    child.start(program, arguments);
    // A child that fails to start is not waited for; a started one has four minutes.
    const bool finished = child.waitForStarted() && child.waitForFinished(240000);
    const QString printed = QString::fromLocal8Bit(child.readAll());
    m_report = QStringLiteral("child case %1: %2 %3\n%4")
                   .arg(m_case, program, arguments.join(QLatin1Char(' ')), printed);
    // Both a failed start and a timeout come here. The second wait lets the killed process end
    // before the QProcess is destroyed.
    if (!finished) {
        child.kill();
        child.waitForFinished();
        m_report += QStringLiteral("\n(did not finish: %1)").arg(child.errorString());
        return false;
    }
    // After a crash the exit code means nothing, so the exit status is tested as well.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
