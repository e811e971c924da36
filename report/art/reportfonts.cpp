/*
 * Registers the DejaVu files with Qt and builds the sheet's fonts from them. Registration has to
 * come first: a QFont only names a family and a style, and Qt quietly substitutes another face
 * when it cannot find them. load() therefore stops at a failed registration and leaves the
 * caller's fonts untouched.
 */
#include "reportfonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace {

// Full paths found by the build through fontconfig or the usual font folders.
const char* const fontFiles[] = {TALVENOR_FONT_SANS, TALVENOR_FONT_SANS_BOLD, TALVENOR_FONT_CONDENSED,
                                 TALVENOR_FONT_CONDENSED_BOLD};

int pointsToPixels(double points)
{
    // setPixelSize() takes whole pixels, hence the rounding: 7.5 points are 62.5 pixels and become
    // 63, 18 points are exactly 150.
    return qRound(points * 600.0 / 72.0);
}

QFont dejaVu(const char* style, double points)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleName(QString::fromLatin1(style));
    font.setPixelSize(pointsToPixels(points));
    // At 600 dpi the outlines need no grid fitting; unhinted glyphs keep their designed shapes.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace

bool ReportFonts::registerFiles(QString& error)
{
    // Once per process: the window may have registered them at start before a document does.
    static std::mutex registering;
    static bool registered = false;
    // Held while the files load, so a second thread waits and then finds the flag set.
    const std::lock_guard<std::mutex> lock(registering);
    if (registered)
        return true;
    QStringList missing;
    for (const char* file : fontFiles) {
        const QString path = QString::fromUtf8(file);
        if (QFontDatabase::addApplicationFont(path) < 0)
            missing << path;
    }
    // The flag stays false here, so a later call tries all the files again.
    if (!missing.isEmpty()) {
        error = missingFilesMessage(missing);
        return false;
    }
    registered = true;
    return true;
}

QString ReportFonts::missingFilesMessage(const QStringList& missing)
{
    QStringList packages;
    for (const QString& path : missing) {
        const QString package = path.contains(QLatin1String("Condensed"))
                                    ? QStringLiteral("fonts-dejavu-extra")
                                    : QStringLiteral("fonts-dejavu-core");
        // Two missing condensed files name their package once, which also keeps the singular
        // "пакет" below right.
        if (!packages.contains(package))
            packages << package;
    }
    packages.sort();
    return QStringLiteral("Не удалось загрузить шрифты DejaVu (%1 %2): %3")
        .arg(packages.size() == 1 ? QStringLiteral("пакет") : QStringLiteral("пакеты"),
             packages.join(QStringLiteral(" и ")), missing.join(QStringLiteral(", ")));
}

bool ReportFonts::load(ReportFonts& fonts, QString& error)
{
    if (!registerFiles(error))
        return false;
    fonts.cellCode = dejaVu("Bold", 7.5);
    fonts.cellCaption = dejaVu("Condensed", 5.25);
    fonts.levelWord = dejaVu("Book", 7.5);
    fonts.levelNumber = dejaVu("Bold", 18);
    fonts.levelLabel = dejaVu("Condensed Bold", 7.5);
    fonts.groupName = dejaVu("Bold", 8);
    fonts.legendLabel = dejaVu("Book", 8.5);
    return true;
}
