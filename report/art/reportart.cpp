// Draws the report template (REPORT.png) and the two palette strips (PAL1.png, PAL2.png)
// into the folder given as the argument. With --preview FILE WIDTH it writes only the template
// scaled down to WIDTH pixels, the picture shown in the documentation.
#include "reportartwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Written under a temporary name and renamed when complete: a parallel build step that
// embeds the image must never read half a file.
bool save(const QImage& image, const QString& path, QTextStream& err)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&file, "png");
        if (writer.write(image) && file.commit())
            return true;
        err << "Не удалось записать " << path << ": " << writer.errorString() << Qt::endl;
        return false;
    }
    err << "Не удалось записать " << path << ": " << file.errorString() << Qt::endl;
    return false;
}

QImage previewOf(const QImage& sheet, int width)
{
    // The sheet is black on white with the two fill colours in the legend: a palette of greys
    // and those two colours keeps the preview small and its colours exact.
    QList<QRgb> palette{emergingFill.rgb(), masteredFill.rgb()};
    for (int i = 0; i < 254; ++i)
        palette << qRgb(i * 255 / 253, i * 255 / 253, i * 255 / 253);
    return sheet.scaledToWidth(width, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    const bool preview = args.size() == 4 && args[1] == QLatin1String("--preview");
    if (args.size() != 2 && !preview) {
        err << "Использование: reportart ПАПКА | reportart --preview ФАЙЛ ШИРИНА" << Qt::endl;
        return 2;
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

    if (preview)
        return save(previewOf(artwork.reportTemplate(), args[3].toInt()), args[2], err) ? 0 : 1;

    const QDir folder(args[1]);
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "Не удалось создать папку " << folder.path() << Qt::endl;
        return 1;
    }
    const bool ok =
        save(artwork.reportTemplate(), folder.filePath(QStringLiteral("REPORT.png")), err) &&
        save(artwork.paletteStrip(emergingFill), folder.filePath(QStringLiteral("PAL1.png")), err) &&
        save(artwork.paletteStrip(masteredFill), folder.filePath(QStringLiteral("PAL2.png")), err);
    return ok ? 0 : 1;
}
