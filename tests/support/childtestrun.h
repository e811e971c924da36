#pragma once

#include <QProcessEnvironment>
#include <QString>

// Cases that need a process of their own: the display's scale factor and screens are fixed
// when the application starts, and permission bits stop nothing for root, under which CI runs
// the suite. A ChildTestRun starts this test program again with more environment, if asked as
// the unprivileged user nobody (dropped with setpriv), and keeps what it printed. The
// program's main() asks childCase() and then runs its child cases instead of its own.
class ChildTestRun
{
public:
    // The case this process was started for; empty in the test run itself.
    static QString childCase();
    static bool runningAsRoot();
    // Gives a file or folder to the user the unprivileged child runs as (when run by root;
    // an ordinary user's own files are theirs already). False when that failed.
    static bool handOver(const QString& path);

    explicit ChildTestRun(const QString& caseName);

    ChildTestRun& setEnv(const QString& name, const QString& value);
    // Runs the child as nobody when the tests run as root, as the user running them otherwise.
    // A copy of the program in programFolder is started, so that the child can run it whatever
    // the folders above the build allow; the folder must be open to all for reading.
    ChildTestRun& asUnprivilegedUser(const QString& programFolder);

    // Waits for the child; true when it ran and all its cases passed.
    bool run();
    // Its command line and everything it printed, for the failure message.
    QString report() const { return m_report; }

private:
    QString m_case;
    QProcessEnvironment m_environment;
    QString m_programFolder; // set: run unprivileged
    QString m_report;
};
