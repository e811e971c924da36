#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte order of the 32-bit pixels of the sheet being painted.
enum class SheetPixelOrder { Rgba, Bgra };

// Rows of 8-bit pixels kept as runs of one colour. The report artwork is flat fills, frames and
// text, so a decoded image held this way takes a small part of its size: the whole template or
// strip can stay in memory, decoded once, and its rows are written out again at memory speed.
//
// Once filled it is only read: any number of threads may expand rows of the same object.
class PixelRuns
{
public:
    // channels: 3 (RGB) or 4 (RGBA).
    explicit PixelRuns(int channels = 3);

    int channels() const { return m_channels; }
    int rowCount() const { return int(m_rowStarts.size()) - 1; }
    std::size_t memoryBytes() const;

    // Appends a row of width pixels; with skipColumn in 0..width-1 that column is left out.
    void appendRow(const std::uint8_t* pixels, int width, int skipColumn = -1);
    // Gives back memory reserved while the rows came in.
    void shrinkToFit();

    // RGB rows: writes the row's colours over 4-byte pixels from dest on, in the given order,
    // leaving the fourth byte (the sheet's alpha) as it is.
    void paintRgbRow(int row, std::uint8_t* dest, SheetPixelOrder order) const;
    // RGBA rows: writes the row's pixels from dest on, all four bytes.
    void copyRgbaRow(int row, std::uint8_t* dest) const;

private:
    template <int Channels> void appendRuns(const std::uint8_t* pixels, int width, int skipColumn);

    int m_channels;
    // Per run: its length in pixels (16 bits, native order), then the colour.
    std::vector<std::uint8_t> m_runs;
    std::vector<std::size_t> m_rowStarts; // where each row's runs begin; one more at the end
};
