#include "reportcomposer.h"

#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

void requireCell(bool condition, int fieldIndex0, const char* what)
{
    if (!condition)
        throw std::invalid_argument("report field " + std::to_string(fieldIndex0 + 1) + ": " + what);
}

int stripRowsNeeded(const TReportField& cell)
{
    return stripFirstRow(cell) + cell.Height - 1;
}

// Copies the slice's source pixels onto Width - 1 destination pixels, leaving out the middle
// column, without touching the destination's alpha.
template <int R, int G, int B>
void copyNarrowed(const std::uint8_t* source, std::uint8_t* dest, int sliceWidth)
{
    const int dropped = sliceWidth / 2;
    for (int column = 0; column < sliceWidth; ++column, source += 3) {
        if (column == dropped)
            continue;
        dest[R] = source[0];
        dest[G] = source[1];
        dest[B] = source[2];
        dest += 4;
    }
}

} // namespace

int stretchedSourceColumn(int destColumn, int sliceWidth)
{
    return destColumn < sliceWidth / 2 ? destColumn : destColumn + 1;
}

void ReportComposer::checkGeometry(const ReportFieldTable& fields, int sheetWidth, int sheetHeight,
                                   int stripWidth, int stripHeight)
{
    long long x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[k];
        requireCell(cell.Width >= 2 && cell.Height >= 2, k, "a cell needs at least 2 x 2 pixels");
        requireCell(cell.Right == cell.Left + cell.Width - 1 && cell.Bottom == cell.Top + cell.Height - 1, k,
                    "edges and size disagree");
        requireCell(cell.Left >= 0 && cell.Top >= 0 && cell.Right < sheetWidth && cell.Bottom < sheetHeight,
                    k, "cell outside the sheet");
        x += cell.Width;
        requireCell(x <= stripWidth, k, "slice beyond the strips' right edge");
        requireCell(stripRowsNeeded(cell) <= stripHeight, k, "slice below the strips' last row");
    }
}

bool ReportComposer::usesStrip(const ReportFieldTable& fields, int state)
{
    for (const TReportField& cell : fields)
        if (cell.Val == state)
            return true;
    return false;
}

ReportComposer::ReportComposer(const ReportFieldTable& fields, int sheetWidth, int sheetHeight,
                               const RgbRows& strip1, const RgbRows& strip2)
{
    // Only the strips that the states use need to be there.
    int stripWidth = std::numeric_limits<int>::max();
    int stripHeight = std::numeric_limits<int>::max();
    for (int state : {1, 2}) {
        if (!usesStrip(fields, state))
            continue;
        const RgbRows& strip = state == 1 ? strip1 : strip2;
        stripWidth = std::min(stripWidth, strip.width);
        stripHeight = std::min(stripHeight, strip.height);
    }
    checkGeometry(fields, sheetWidth, sheetHeight, stripWidth, stripHeight);

    int x = 0;
    for (const TReportField& cell : fields) {
        const int sliceX = x;
        x += cell.Width; // the running position moves on whatever the state
        if (cell.Val != 1 && cell.Val != 2)
            continue;
        const RgbRows& strip = cell.Val == 1 ? strip1 : strip2;
        const std::uint8_t* slice =
            strip.pixels + std::size_t(stripFirstRow(cell)) * strip.stride + std::size_t(sliceX) * 3;
        m_paints.push_back({cell.Left, cell.Top, cell.Bottom, cell.Width, slice, strip.stride});
    }
}

void ReportComposer::composeRow(int y, std::uint8_t* row, SheetPixelOrder order) const
{
    for (const Paint& paint : m_paints) {
        if (y < paint.top || y >= paint.bottom)
            continue;
        const std::uint8_t* source = paint.slice + std::size_t(y - paint.top) * paint.stride;
        std::uint8_t* dest = row + std::size_t(paint.left) * 4;
        if (order == SheetPixelOrder::Rgba)
            copyNarrowed<0, 1, 2>(source, dest, paint.width);
        else
            copyNarrowed<2, 1, 0>(source, dest, paint.width);
    }
}

void composeReport(QImage& report, const QImage& strip1, const QImage& strip2, const ReportFieldTable& fields)
{
    SheetPixelOrder order = SheetPixelOrder::Rgba;
    const QImage::Format format = report.format();
    if (format != QImage::Format_RGBA8888 && format != QImage::Format_RGBX8888) {
        // ARGB32 keeps its pixels as 0xAARRGGBB words: bytes B, G, R, A on a little-endian machine.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32)
                report.convertTo(QImage::Format_ARGB32);
            order = SheetPixelOrder::Bgra;
        } else {
            report.convertTo(QImage::Format_RGBA8888);
        }
    }
    const QImage rgb1 = strip1.convertToFormat(QImage::Format_RGB888);
    const QImage rgb2 = strip2.convertToFormat(QImage::Format_RGB888);
    const auto rows = [](const QImage& image) {
        return RgbRows{image.constBits(), std::size_t(image.bytesPerLine()), image.width(), image.height()};
    };
    const ReportComposer composer(fields, report.width(), report.height(), rows(rgb1), rows(rgb2));
    for (int y = 0; y < report.height(); ++y)
        composer.composeRow(y, report.scanLine(y), order);
}
