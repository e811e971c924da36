// Renders the hand-drawn SVG pictograms into the PNG files the program embeds.
//
//   iconrender <size> <out-dir> <file.svg>...      one <name>.png per SVG, size x size
//   iconrender --sheet <out.png> <scale> [--pixel] <file.svg>...
//                                                  a 3-column contact sheet of the icons
//                                                  at 64 * scale; --pixel magnifies the
//                                                  64 px renders instead of redrawing them
#include "svgraster.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

constexpr int kIconSize = 64;
constexpr int kSheetColumns = 3;

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool renderSvg(const QString& svgPath, int size, QImage& image)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        err() << "iconrender: cannot read " << svgPath << "\n";
        return false;
    }
    image = renderSvgToRgba(renderer, size);
    return true;
}

int renderIcons(int size, const QString& outDir, const QStringList& svgs)
{
    for (const QString& svg : svgs) {
        QImage image;
        if (!renderSvg(svg, size, image))
            return 1;
        const QString out = outDir + "/" + QFileInfo(svg).completeBaseName() + ".png";
        // Renamed into place only when complete, so a parallel step never embeds half a file.
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            err() << "iconrender: cannot write " << out << "\n";
            return 1;
        }
    }
    return 0;
}

int renderSheet(const QString& out, int scale, bool pixel, const QStringList& svgs)
{
    const int cell = kIconSize * scale;
    const int rows = (svgs.size() + kSheetColumns - 1) / kSheetColumns;
    QImage sheet(cell * kSheetColumns, cell * rows, QImage::Format_RGBA8888);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int i = 0; i < svgs.size(); ++i) {
        QImage icon;
        if (!renderSvg(svgs[i], pixel ? kIconSize : cell, icon))
            return 1;
        if (pixel)
            icon = icon.scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawImage((i % kSheetColumns) * cell, (i / kSheetColumns) * cell, icon);
    }
    painter.end();
    // Highest compression: the sheet is committed alongside the README.
    if (!sheet.save(out, "PNG", 0)) {
        err() << "iconrender: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    if (args.size() >= 4 && args[0] == "--sheet") {
        const QString out = args[1];
        const int scale = args[2].toInt();
        args = args.mid(3);
        const bool pixel = args.removeAll("--pixel") > 0;
        if (scale > 0 && !args.isEmpty())
            return renderSheet(out, scale, pixel, args);
    } else if (args.size() >= 3) {
        const int size = args[0].toInt();
        if (size > 0)
            return renderIcons(size, args[1], args.mid(2));
    }
    err() << "usage: iconrender <size> <out-dir> <file.svg>...\n"
             "       iconrender --sheet <out.png> <scale> [--pixel] <file.svg>...\n";
    return 2;
}
