#pragma once

#include "pixelruns.h"
#include "reportfields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The cells' slices of one palette strip as they are painted: each slice's copied rows (from
// stripFirstRow, Height - 1 of them), narrowed by the column the stretching copy leaves out
// (see stretchedSourceColumn), kept as runs of one colour. It is filled from the strip's rows
// in order, so the decoded strip (38 MB) is never held whole; the slices take a few hundred
// kilobytes. Once filled it is only read, and may be shared between threads.
class StripSlices
{
public:
    // For the cells of fields: their places and sizes, whatever their states. Throws
    // std::invalid_argument when a slice lies outside a strip of the given size.
    StripSlices(const ReportFieldTable& fields, int stripWidth, int stripHeight);

    // The strip's next count rows, from row 0 on, at first, first + stride, ...; each row holds
    // the strip's 8-bit RGB pixels. Rows that no slice copies are passed over.
    void addRows(const std::uint8_t* first, std::size_t stride, int count);
    // Every row a slice copies has been added.
    bool isComplete() const;

    // Whether these are the slices of fields' cells (their states aside).
    bool fitsCells(const ReportFieldTable& fields) const;
    // The field's narrowed slice: row 0 is painted on the cell's Top row.
    const PixelRuns& slice(int fieldIndex0) const { return m_slices[std::size_t(fieldIndex0)]; }
    std::size_t memoryBytes() const;

private:
    struct Slice
    {
        int x;        // first strip column
        int firstRow; // first strip row copied
        int width;    // strip columns, the left-out one included
        int rows;     // rows copied
    };

    std::array<Slice, ReportFieldCount> m_cells{};
    std::vector<PixelRuns> m_slices;
    int m_rowsAdded = 0;
    int m_rowsNeeded = 0;
};
