// Renders the application icon from its SVG into the files a desktop and Windows want.
//
//   appiconrender <file.svg> <out-dir> <size>...
//
// writes <out-dir>/hicolor/<size>x<size>/apps/<name>.png for every size and <out-dir>/<name>.ico
// holding every size up to 256 as PNG images (read by Windows Vista and later).
#include "svgraster.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Renamed into place only when complete, so a parallel step never embeds half a file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// An ICO file: a directory of entries, then each image as a whole PNG file.
QByteArray icoBytes(const QList<QByteArray>& pngs, const QList<int>& sizes)
{
    QByteArray ico;
    appendLittleEndian(ico, 0, 2); // reserved
    appendLittleEndian(ico, 1, 2); // an icon, not a cursor
    appendLittleEndian(ico, quint32(pngs.size()), 2);
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (int i = 0; i < pngs.size(); ++i) {
        const int side = sizes[i] >= 256 ? 0 : sizes[i]; // 0 stands for 256
        appendLittleEndian(ico, quint32(side), 1);
        appendLittleEndian(ico, quint32(side), 1);
        appendLittleEndian(ico, 0, 1); // no palette
        appendLittleEndian(ico, 0, 1);
        appendLittleEndian(ico, 1, 2);  // colour planes
        appendLittleEndian(ico, 32, 2); // bits per pixel
        appendLittleEndian(ico, quint32(pngs[i].size()), 4);
        appendLittleEndian(ico, offset, 4);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico.append(png);
    return ico;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QList<int> sizes;
    for (const QString& arg : args.mid(2)) {
        const int size = arg.toInt();
        if (size <= 0 || size > 1024) {
            sizes.clear();
            break;
        }
        sizes << size;
    }
    if (args.size() < 3 || sizes.isEmpty()) {
        err() << "usage: appiconrender <file.svg> <out-dir> <size>...\n";
        return 2;
    }
    const QString svg = args[0];
    const QString outDir = args[1];
    const QString name = QFileInfo(svg).completeBaseName();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        err() << "appiconrender: cannot read " << svg << "\n";
        return 1;
    }

    QList<QByteArray> icoImages;
    QList<int> icoSizes;
    for (int size : sizes) {
        const QByteArray png = pngBytes(renderSvgToRgba(renderer, size));
        const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(outDir).arg(size).arg(name);
        if (png.isEmpty() || !writeFile(path, png)) {
            err() << "appiconrender: cannot write " << path << "\n";
            return 1;
        }
        if (size <= 256) {
            icoImages << png;
            icoSizes << size;
        }
    }
    const QString ico = QStringLiteral("%1/%2.ico").arg(outDir, name);
    if (!writeFile(ico, icoBytes(icoImages, icoSizes))) {
        err() << "appiconrender: cannot write " << ico << "\n";
        return 1;
    }
    return 0;
}
