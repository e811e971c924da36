#include "appsetup.h"
#include "commandline.h"
#include "console.h"
#include "qtplatform.h"
#include "sessionservices.h"
#include "terminationsignals.h"
#include "unMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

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

int runWindow(int argc, char* argv[], const CliOptions& options)
{
    QApplication app(argc, argv);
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
