#pragma once

#include "pixelruns.h"
#include "reportfields.h"
#include "stripslices.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

// The stretching copy that paints a cell narrows its slice of the strip by one column: the
// slice's middle column (width / 2) is left out, the columns left of it keep their place and
// those right of it move one to the left. Both 2-pixel frame edges of the slice therefore stay
// whole. QPainter's nearest-neighbour drawImage leaves out the same column in narrow slices and
// one a few columns further right in the widest.
int stretchedSourceColumn(int destColumn, int sliceWidth);

// Paints the cells of the report sheet row by row, so that the sheet can be painted while it is
// decoded and encoded. A cell in state 1 or 2 gets its slice of strip 1 or 2 on columns
// Left..Right-1 and rows Top..Bottom-1 (source rows stripFirstRow .. 473: one to one); the
// template's frame at Right and Bottom stays, and so does the alpha of every pixel. A cell in
// state 0, or in a state without a strip (a value the assessment file should not hold), is
// left as the template draws it.
class ReportComposer
{
public:
    // Paints from the strips' slices; a strip that no state uses may be null. Throws
    // std::invalid_argument when a cell of the table lies outside the sheet, or a strip that the
    // states use is missing, incomplete or sliced for other cells. The slices must outlive the
    // composer.
    ReportComposer(const ReportFieldTable& fields, int sheetWidth, int sheetHeight, const StripSlices* strip1,
                   const StripSlices* strip2);

    // Checks every cell, painted or not, against the images' sizes alone, so that a mismatch
    // shows whatever the states.
    static void checkGeometry(const ReportFieldTable& fields, int sheetWidth, int sheetHeight, int stripWidth,
                              int stripHeight);
    // The same for the slices alone: every slice within a strip of the given size.
    static void checkSlices(const ReportFieldTable& fields, int stripWidth, int stripHeight);

    // Which strips the states use (decoding an unused one can be skipped).
    static bool usesStrip(const ReportFieldTable& fields, int state);

    // Paints row y of the sheet; row points at its first pixel.
    void composeRow(int y, std::uint8_t* row, SheetPixelOrder order = SheetPixelOrder::Rgba) const;

private:
    struct Paint
    {
        int left;
        int top;
        int bottom;             // first row below the painted rows
        const PixelRuns* slice; // its row 0 goes on row top
    };

    std::vector<Paint> m_paints; // sorted by top
};

// The same on whole images, for tests and tools. The sheet is painted in place when it is
// 8-bit RGBA/RGBX or 32-bit (A)RGB; another format is first converted to ARGB32. The strips
// may have any format.
void composeReport(QImage& report, const QImage& strip1, const QImage& strip2,
                   const ReportFieldTable& fields);
