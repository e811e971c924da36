#include "appsetup.h"

#include "appicon.h"
#include "reportfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool loadQtTranslations(QCoreApplication& app, const QString& exeDir)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QDir executable(QDir::fromNativeSeparators(exeDir));
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 executable.filePath(QStringLiteral("translations")), executable.path()};
    // qtbase holds the dialogs and buttons; qt_ru, the catalog a deployment tool merges, includes it.
    for (const QString& catalog : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        for (const QString& folder : folders) {
            auto* translator = new QTranslator(&app);
            if (translator->load(russian, catalog, QStringLiteral("_"), folder) &&
                QCoreApplication::installTranslator(translator))
                return true;
            delete translator;
        }
    }
    return false;
}

void prepareApplication(QGuiApplication& app, const QString& exeDir)
{
    loadQtTranslations(app, exeDir);
#ifdef Q_OS_WIN
    // The DejaVu faces come inside the program: the window's where Tahoma is missing. On Linux
    // the system has them, and they are loaded when a report needs them.
    QString ignored;
    ReportFonts::registerFiles(ignored);
#endif
    QGuiApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talvenor.Talvenor"));
}
