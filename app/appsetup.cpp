#include "appsetup.h"

#include "appicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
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

namespace {

// A Windows build carries the DejaVu faces inside the program: the report's, and the window's
// where Tahoma is missing. A Linux build has none under :/fonts and takes the system's.
void loadCarriedFonts()
{
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

} // namespace

void prepareApplication(QGuiApplication& app, const QString& exeDir)
{
    loadQtTranslations(app, exeDir);
    loadCarriedFonts();
    QGuiApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talvenor.Talvenor"));
}
