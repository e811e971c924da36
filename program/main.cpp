#include "appsetup.h"
#include "clihelp.h"
#include "commandline.h"
#include "console.h"
#include "qtplatform.h"
#include "sessionservices.h"
#include "terminationsignals.h"
#include "unMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QtMessageHandler qtHandler = nullptr;

// Keeps Qt's critical and fatal messages and drops its notes.
void criticalOnly(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtHandler(type, context, message);
}

int runVerbIn(const CliOptions& options)
{
    QCoreApplication::setApplicationName(QStringLiteral("Talvenor"));
    return runCommandLine(options,
                          assessmentServices(ProgramData::inFolder(QCoreApplication::applicationDirPath())));
}

// A verb: no display, so that it runs on a server, over ssh and in scripts. The data files are
// the ones beside the program, as for the window.
int runVerb(int argc, char* argv[], const CliOptions& options)
{
    if (options.drawsDocuments()) {
        // Text is laid out with Qt's font database, which comes with a GUI application only.
        // The offscreen platform, part of Qt itself, gives one without any display, whatever
        // platform the environment names.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // What Qt notes while it starts the platform (no runtime folder on a server, for one)
        // is about a display the verb never uses: on standard error it would only stand among
        // the lines a script reads.
        qtHandler = qInstallMessageHandler(criticalOnly);
        auto app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(qtHandler);
        return runVerbIn(options);
    }
    // Nothing else needs more than the core: not even a platform plugin.
    QCoreApplication app(argc, argv);
    return runVerbIn(options);
}

// Without a graphical session the window cannot be shown; the verbs still work.
constexpr int ExitNoDisplay = 1;

void writeError(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Why there is plainly no display for the window, or nothing when Qt may find one. Qt would
// otherwise end the program with its own English message and an abort.
QString missingDisplayReason()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("Дисплей не найден: переменные DISPLAY и WAYLAND_DISPLAY не заданы, "
                              "программа запущена вне графического сеанса.");
#endif
    return {};
}

// A display that is named but cannot be reached (an ssh session whose forwarding ended, a
// platform plugin that is not installed) ends Qt's start with a fatal message; the user gets
// the same explanation instead, and the exit status of a failure rather than an abort.
void platformStartFailed(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    QStringList named;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QStringLiteral("%1=«%2»").arg(QLatin1String(variable), qEnvironmentVariable(variable));
    }
    const QString where =
        named.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(named.join(QStringLiteral(", ")));
    writeError(windowNeedsDisplayText(QStringLiteral("Подключиться к нему не удалось%1.").arg(where)));
    // Nothing is open yet, and Qt is half started: end here, without running its destructors.
    std::_Exit(ExitNoDisplay);
}

int runWindow(int argc, char* argv[], const CliOptions& options)
{
    const QString noDisplay = missingDisplayReason();
    if (!noDisplay.isEmpty()) {
        writeError(windowNeedsDisplayText(noDisplay));
        return ExitNoDisplay;
    }
    qtHandler = qInstallMessageHandler(platformStartFailed);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QApplication::setApplicationName(QStringLiteral("Talvenor"));

    QtPlatform desktop;
    prepareApplication(app, desktop.executableDir());
    TfrmMain frmMain(desktop);
    // Ended from outside, the program stores the comments on screen before it goes.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &frmMain, &TfrmMain::TerminationRequested);
    frmMain.show();
    if (!options.files.isEmpty()) {
        // Once the window is on screen, so that a refusal box stands over it.
        const QString file = options.files.constFirst();
        QTimer::singleShot(0, &frmMain, [&frmMain, file] { frmMain.OpenMatrixFile(file); });
    }
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // Built with mingw-w64, Qt's per-thread stack for compiled regular expressions is a
    // thread_local that the runtime frees before its destructor runs: a worker thread that
    // matched one crashes as it ends. Matching without the compiler never creates that stack.
    // Set before the first match, which decides once for the whole run.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
    // Read before any application object exists: which one to make depends on it.
    const CliOptions options = parseCommandLine(commandLineArguments(argc, argv));
    return options.opensWindow() ? runWindow(argc, argv, options) : runVerb(argc, argv, options);
}
