/*
 * Paints strip slices over the rows of a report sheet and checks that the field table fits the
 * images. The constructor validates the strips in use and the cells' geometry, then keeps one
 * paint entry for each cell in state 1 or 2, pointing into the caller's slices. composeRow reads
 * those entries without changing them. composeReport does the whole job on images in memory: it
 * settles the pixel order, slices the strips in use and composes every row in place.
 */
#include "reportcomposer.h"

#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The message counts fields from 1, so index 0 is reported as field 1.
void requireCell(bool condition, int fieldIndex0, const char* what)
{
    if (!condition)
        throw std::invalid_argument("report field " + std::to_string(fieldIndex0 + 1) + ": " + what);
}

int stripRowsNeeded(const TReportField& cell)
{
    // Height - 1 rows are painted, because the cell's bottom row stays with the template. A slice
    // that starts at source row 400 for a Height of 75 needs 474 strip rows, the last being row
    // 473.
    return stripFirstRow(cell) + cell.Height - 1;
}

} // namespace

int stretchedSourceColumn(int destColumn, int sliceWidth)
{
    // With a slice of 7 columns, destinations 0 to 2 read columns 0 to 2 and destinations 3 to 5
    // read 4 to 6; column 3 is left out.
    return destColumn < sliceWidth / 2 ? destColumn : destColumn + 1;
}

void ReportComposer::checkGeometry(const ReportFieldTable& fields, int sheetWidth, int sheetHeight,
                                   int stripWidth, int stripHeight)
{
    // Slices lie side by side in table order, so this sum is the right end of slice k. It is 64
    // bits wide because the constructor passes INT_MAX as the strip width, and an int would
    // overflow before the comparison could fail.
    long long x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[k];
        requireCell(cell.Width >= 2 && cell.Height >= 2, k, "a cell needs at least 2 x 2 pixels");
        // Right and Bottom are the cell's last column and row, not one past them: Left 10 and
        // Width 5 give Right 14.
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

// Cell positions are not looked at, so a table passes here even if its cells would not fit the
// sheet.
void ReportComposer::checkSlices(const ReportFieldTable& fields, int stripWidth, int stripHeight)
{
    long long x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[k];
        requireCell(cell.Width >= 2 && cell.Height >= 2, k, "a cell needs at least 2 x 2 pixels");
        x += cell.Width;
        requireCell(x <= stripWidth, k, "slice beyond the strips' right edge");
        requireCell(stripRowsNeeded(cell) <= stripHeight, k, "slice below the strips' last row");
    }
}

ReportComposer::ReportComposer(const ReportFieldTable& fields, int sheetWidth, int sheetHeight,
                               const StripSlices* strip1, const StripSlices* strip2)
{
    // Only the strips that the states use need to be there; their sizes were checked as they
    // were sliced.
    for (int state : {1, 2}) {
        if (!usesStrip(fields, state))
            continue;
        const StripSlices* strip = state == 1 ? strip1 : strip2;
        if (!strip || !strip->isComplete() || !strip->fitsCells(fields))
            throw std::invalid_argument("strip " + std::to_string(state) +
                                        " is missing or sliced for other cells");
    }
    // INT_MAX as the strip size lifts the strip limits and leaves the rules for the cells and the
    // sheet.
    checkGeometry(fields, sheetWidth, sheetHeight, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max());

    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[std::size_t(k)];
        if (cell.Val != 1 && cell.Val != 2)
            continue;
        // The loop above has thrown if the strip for this state is null, so it can be dereferenced
        // here.
        const StripSlices& strip = cell.Val == 1 ? *strip1 : *strip2;
        m_paints.push_back({cell.Left, cell.Top, cell.Bottom, &strip.slice(k)});
    }
}

void ReportComposer::composeRow(int y, std::uint8_t* row, SheetPixelOrder order) const
{
    for (const Paint& paint : m_paints) {
        // A cell with Top 100 and Bottom 159 is painted on sheet rows 100 to 158, from slice rows
        // 0 to 58.
        if (y < paint.top || y >= paint.bottom)
            continue;
        paint.slice->paintRgbRow(y - paint.top, row + std::size_t(paint.left) * 4, order);
    }
}

void composeReport(QImage& report, const QImage& strip1, const QImage& strip2, const ReportFieldTable& fields)
{
    SheetPixelOrder order = SheetPixelOrder::Rgba;
    const QImage::Format format = report.format();
    if (format != QImage::Format_RGBA8888 && format != QImage::Format_RGBX8888) {
        // ARGB32 keeps its pixels as 0xAARRGGBB words: bytes B, G, R, A on a little-endian machine.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            // RGB32 lays out its colour bytes as ARGB32 does, so both are painted without a
            // conversion.
            if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32)
                report.convertTo(QImage::Format_ARGB32);
            order = SheetPixelOrder::Bgra;
        } else {
            // Big-endian ARGB32 words lie as A, R, G, B, which is neither of the two orders used
            // here.
            report.convertTo(QImage::Format_RGBA8888);
        }
    }
    // A strip that no state uses stays empty and is passed to the composer as null.
    std::optional<StripSlices> slices[2];
    for (int state : {1, 2}) {
        if (!ReportComposer::usesStrip(fields, state))
            continue;
        const QImage rgb = (state == 1 ? strip1 : strip2).convertToFormat(QImage::Format_RGB888);
        slices[state - 1].emplace(fields, rgb.width(), rgb.height());
        // The step is bytesPerLine, not width * 3, because QImage pads its rows to 4 bytes: 5 RGB
        // pixels take 15 bytes but the rows are 16 apart.
        slices[state - 1]->addRows(rgb.constBits(), std::size_t(rgb.bytesPerLine()), rgb.height());
    }
    const ReportComposer composer(fields, report.width(), report.height(), slices[0] ? &*slices[0] : nullptr,
                                  slices[1] ? &*slices[1] : nullptr);
    for (int y = 0; y < report.height(); ++y)
        composer.composeRow(y, report.scanLine(y), order);
}
