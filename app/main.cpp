#include "qtplatform.h"
#include "terminationsignals.h"
#include "unMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvenor"));

    QtPlatform platform;
    TfrmMain frmMain(platform);
    // Ended from outside, the program stores the comments on screen before it goes.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &frmMain, &TfrmMain::TerminationRequested);
    frmMain.show();
    return app.exec();
}
