#include "appsetup.h"
#include "qtplatform.h"
#include "unMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvenor"));

    QtPlatform platform;
    prepareApplication(app, platform.executableDir());
    TfrmMain frmMain(platform);
    frmMain.show();
    return app.exec();
}
