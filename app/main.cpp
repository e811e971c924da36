#include "appsetup.h"
#include "commandline.h"
#include "console.h"
#include "qtplatform.h"
#include "sessionservices.h"
#include "unMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

namespace {

// A verb: no display and no platform plugin, so that it runs on a server, over ssh and in
// scripts. The data files are the ones beside the program, as for the window.
int runVerb(int argc, char* argv[], const CliOptions& options)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Talvenor"));
    return runCommandLine(options, assessmentServices(ProgramData::inFolder(QCoreApplication::applicationDirPath())));
}

int runWindow(int argc, char* argv[], const CliOptions& options)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvenor"));

    QtPlatform platform;
    prepareApplication(app, platform.executableDir());
    TfrmMain frmMain(platform);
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
    // Read before any application object exists: which one to make depends on it.
    const CliOptions options = parseCommandLine(commandLineArguments(argc, argv));
    return options.opensWindow() ? runWindow(argc, argv, options) : runVerb(argc, argv, options);
}
