#pragma once

// Shared by the build tools that draw the pictograms and the application icon.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The SVG drawn antialiased to size x size, as straight (not premultiplied) 8-bit RGBA, so that
// a PNG of it comes out as colour type 6.
inline QImage renderSvgToRgba(QSvgRenderer& renderer, int size)
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return canvas.convertToFormat(QImage::Format_RGBA8888);
}
