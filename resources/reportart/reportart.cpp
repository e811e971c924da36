// Draws the report template (REPORT.png) and the two palette strips (PAL1.png, PAL2.png)
// into the folder given as the first argument. With --preview FILE WIDTH it also writes the
// template scaled down to WIDTH pixels, the picture shown in the documentation.
#include "reportartwork.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QDir>
#include <QTextStream>

namespace {

bool save(const QImage& image, const QString& path, QTextStream& err)
{
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    err << "Не удалось записать " << path << ": " << writer.errorString() << Qt::endl;
    return false;
}

QImage previewOf(const QImage& sheet, int width)
{
    // A grey scale palette keeps the preview small; the sheet is black on white with two tints.
    return sheet.scaledToWidth(width, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 5 && args[2] == QLatin1String("--preview"))) {
        err << "Использование: reportart ПАПКА [--preview ФАЙЛ ШИРИНА]" << Qt::endl;
        return 2;
    }
    const QDir folder(args[1]);
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "Не удалось создать папку " << folder.path() << Qt::endl;
        return 1;
    }

    ReportFonts fonts;
    QString error;
    if (!ReportFonts::load(fonts, error)) {
        err << error << Qt::endl;
        return 1;
    }
    ReportArtwork artwork(fonts);
    QStringList problems;
    if (!artwork.layOut(problems)) {
        err << "Тексты отчета не помещаются в свои рамки:\n" << problems.join(QLatin1Char('\n')) << Qt::endl;
        return 1;
    }

    const QImage sheet = artwork.reportTemplate();
    bool ok = save(sheet, folder.filePath(QStringLiteral("REPORT.png")), err)
        && save(artwork.paletteStrip(emergingFill), folder.filePath(QStringLiteral("PAL1.png")), err)
        && save(artwork.paletteStrip(masteredFill), folder.filePath(QStringLiteral("PAL2.png")), err);
    if (ok && args.size() == 5)
        ok = save(previewOf(sheet, args[4].toInt()), args[3], err);
    return ok ? 0 : 1;
}
