#pragma once

#include "reportfields.h"
#include "reportimage.h"
#include "reportstates.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QRect>

// A small report sheet for tests: 80 narrow cells (8 to 10 pixels wide, 474 and 475 rows high,
// so both kinds of slice are used) in 4 rows of 20, framed like the real template, with strips
// laid out like the real ones. Decoding and encoding it takes milliseconds.
namespace smallsheet {

constexpr QRgb white = 0xffffffff;
constexpr QRgb black = 0xff000000;
constexpr QRgb emergingFill = 0xfffde272;
constexpr QRgb masteredFill = 0xfffda872;

ReportFieldTable fields(); // in field order, every Val 0

// White, opaque, 600 dpi, every cell framed 2 pixels wide on its own edge lines.
QImage sheetTemplate(const ReportFieldTable& fields, QImage::Format format = QImage::Format_ARGB32);

// 8-bit RGB: each field's slice on the fill colour in its 2-pixel frame, white above or below
// the frame as the real strips have it, with two marks standing for its printed text: one left
// of the slice's middle column and one right of it, in the field's own colour.
QImage strip(const ReportFieldTable& fields, QRgb fill);

QRgb markColour(int fieldIndex0);
// Where the marks lie in a slice of the given width, relative to its top-left pixel.
QPoint leftMark(int sliceWidth);
QPoint rightMark(int sliceWidth);

QByteArray encodePng(const QImage& image);
EncodedReportArtwork artwork(const ReportFieldTable& fields);

// Everything the composition may change for a cell: its frame rectangle.
QRect cellRect(const TReportField& cell);

} // namespace smallsheet

Q_DECLARE_METATYPE(EncodedReportArtwork)
