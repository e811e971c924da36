/*
 * Cuts a strip, whose cells lie side by side in field order, into one slice per cell as its rows
 * stream past. The constructor fixes the places; addRows must then get the rows without gaps until
 * isComplete is true.
 */
#include "stripslices.h"

#include "reportcomposer.h"

#include <algorithm>

StripSlices::StripSlices(const ReportFieldTable& fields, int stripWidth, int stripHeight)
{
    ReportComposer::checkSlices(fields, stripWidth, stripHeight);
    m_slices.reserve(ReportFieldCount);
    int x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[std::size_t(k)];
        m_cells[std::size_t(k)] = {x, stripFirstRow(cell), cell.Width, cell.Height - 1};
        // One past the last row copied: a first row of 5 and a Height of 100 give rows 5 to 103,
        // so 104.
        m_rowsNeeded = std::max(m_rowsNeeded, stripFirstRow(cell) + cell.Height - 1);
        m_slices.emplace_back(3);
        x += cell.Width; // the running position moves on whatever the state
    }
}

void StripSlices::addRows(const std::uint8_t* first, std::size_t stride, int count)
{
    // m_rowsAdded runs on across calls and counts passed-over rows too, so it stays the strip's
    // own row number.
    for (int i = 0; i < count; ++i, ++m_rowsAdded) {
        const int row = m_rowsAdded;
        if (row >= m_rowsNeeded)
            continue;
        const std::uint8_t* pixels = first + std::size_t(i) * stride;
        for (int k = 0; k < ReportFieldCount; ++k) {
            const Slice& cell = m_cells[std::size_t(k)];
            if (row < cell.firstRow || row >= cell.firstRow + cell.rows)
                continue;
            m_slices[std::size_t(k)].appendRow(pixels + std::size_t(cell.x) * 3, cell.width, cell.width / 2);
            // After its last row a slice grows no more.
            if (row == cell.firstRow + cell.rows - 1)
                m_slices[std::size_t(k)].shrinkToFit();
        }
    }
}

bool StripSlices::isComplete() const
{
    return m_rowsAdded >= m_rowsNeeded;
}

bool StripSlices::fitsCells(const ReportFieldTable& fields) const
{
    // The same running sum as in the constructor: the two must change together, or matching cells
    // would be refused.
    int x = 0;
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[std::size_t(k)];
        const Slice& slice = m_cells[std::size_t(k)];
        if (slice.x != x || slice.firstRow != stripFirstRow(cell) || slice.width != cell.Width ||
            slice.rows != cell.Height - 1)
            return false;
        x += cell.Width;
    }
    return true;
}

std::size_t StripSlices::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const PixelRuns& slice : m_slices)
        bytes += slice.memoryBytes();
    return bytes;
}
