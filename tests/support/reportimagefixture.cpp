/*
 * Draws a small report sheet and matching strips of filled cells, and encodes them as PNG artwork.
 * The sheet and the strips are drawn from one field table, so each slice of a strip has the width
 * of its cell. Marks in a colour of their own per field show which slice landed where.
 */
#include "reportimagefixture.h"

#include <QBuffer>
#include <QPainter>

namespace smallsheet {

namespace {
constexpr int columns = 20;
constexpr int margin = 10;
constexpr int columnPitch = 14;
constexpr int rowPitch = 490;
} // namespace

ReportFieldTable fields()
{
    ReportFieldTable table;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const int row = k / columns;
        const int column = k % columns;
        TReportField& cell = table[std::size_t(k)];
        cell.Left = margin + column * columnPitch;
        cell.Top = margin + row * rowPitch;
        // Widths run 8, 9, 10 and heights alternate by row, so code that assumes one cell size
        // shows. Index 21 is row 1, column 1: left 24, top 500, width 9, right 32, bottom 974.
        cell.Width = 8 + column % 3;
        cell.Height = row % 2 ? 475 : 474;
        cell.Right = cell.Left + cell.Width - 1;
        cell.Bottom = cell.Top + cell.Height - 1;
    }
    return table;
}

QRect cellRect(const TReportField& cell)
{
    return QRect(QPoint(cell.Left, cell.Top), QPoint(cell.Right, cell.Bottom));
}

QImage sheetTemplate(const ReportFieldTable& fields, QImage::Format format)
{
    // 300 by 1980 pixels, room for four rows. Drawn in ARGB32 and converted at the end, because
    // setPixel takes a palette index in indexed formats.
    QImage sheet(2 * margin + columns * columnPitch, 2 * margin + 4 * rowPitch, QImage::Format_ARGB32);
    sheet.fill(white);
    sheet.setDotsPerMeterX(ReportDotsPerMeter);
    sheet.setDotsPerMeterY(ReportDotsPerMeter);
    for (const TReportField& cell : fields) {
        for (int y = cell.Top; y <= cell.Bottom; ++y)
            for (int x = cell.Left; x <= cell.Right; ++x) {
                const bool frame =
                    x <= cell.Left + 1 || x >= cell.Right - 1 || y <= cell.Top + 1 || y >= cell.Bottom - 1;
                if (frame)
                    sheet.setPixel(x, y, black);
            }
    }
    return sheet.convertToFormat(format);
}

QRgb markColour(int fieldIndex0)
{
    // The index is the red channel, so it must stay below 256.
    return qRgb(fieldIndex0, 40, 80);
}

QPoint leftMark(int sliceWidth)
{
    Q_UNUSED(sliceWidth);
    return QPoint(2, 200);
}

QPoint rightMark(int sliceWidth)
{
    // The last column inside the two-pixel frame, as leftMark() is the first: columns 5 and 2 in a
    // slice 8 wide.
    return QPoint(sliceWidth - 3, 300);
}

QImage strip(const ReportFieldTable& fields, QRgb fill)
{
    int width = 0;
    for (const TReportField& cell : fields)
        width += cell.Width;
    QImage image(width, StripHeight, QImage::Format_RGB32);
    image.fill(white);
    int x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[std::size_t(k)];
        // Framed rows: 1 to 473 for a 474-row cell, 0 to 473 for a 475-row one.
        const int top = cell.Height == StripHeight ? 0 : 1;
        for (int y = top; y <= 473; ++y)
            for (int c = 0; c < cell.Width; ++c) {
                const bool frame = c <= 1 || c >= cell.Width - 2 || y <= top + 1 || y == 473;
                image.setPixel(x + c, y, frame ? black : fill);
            }
        // Drawn after the fill, which would cover them.
        for (const QPoint& mark : {leftMark(cell.Width), rightMark(cell.Width)})
            image.setPixel(x + mark.x(), mark.y(), markColour(k));
        // Slices adjoin without a gap: the third starts at 8 + 9 = 17.
        x += cell.Width;
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

EncodedReportArtwork artwork(const ReportFieldTable& fields)
{
    return {encodePng(sheetTemplate(fields)), encodePng(strip(fields, emergingFill)),
            encodePng(strip(fields, masteredFill))};
}

} // namespace smallsheet
