/*
 * Packs rows of pixels into one byte vector as runs of a 16-bit length and a colour, and expands
 * them again. appendRow adds a row's runs and then records where the next row begins, so row r
 * lies between row starts r and r + 1. The expanding methods walk the runs between those two
 * offsets and do not check the row number, which must be below rowCount(). Runs never cross from
 * one row into the next.
 */
#include "pixelruns.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The largest length 16 bits can hold; a stretch of 70000 equal pixels is stored as runs of 65535
// and 4465.
constexpr int maxRun = 0xffff;

// R, G and B are the byte offsets of the colours within a 4-byte destination pixel, fixed at
// compile time so that the inner loop has no order to test.
template <int R, int G, int B>
void paintRuns(const std::uint8_t* run, const std::uint8_t* end, std::uint8_t* dest)
{
    while (run < end) {
        std::uint16_t length;
        std::memcpy(&length, run, 2);
        const std::uint8_t r = run[2];
        const std::uint8_t g = run[3];
        const std::uint8_t b = run[4];
        run += 5;
        for (int i = 0; i < length; ++i, dest += 4) {
            dest[R] = r;
            dest[G] = g;
            dest[B] = b;
        }
    }
}

// The first pixel in from..to-1 that differs from the pixel left of it; to when none does.
// Compares the bytes with those one pixel to the left, eight at a time.
template <int Channels> int firstChange(const std::uint8_t* pixels, int from, int to)
{
    if (from >= to)
        return to;
    // from must be at least 1, as the comparison reads the pixel before it. The loop stops at the
    // first eight bytes that differ, and the byte loop below then finds the exact place.
    std::size_t k = std::size_t(from) * Channels;
    const std::size_t end = std::size_t(to) * Channels;
    for (; k + 8 <= end; k += 8) {
        std::uint64_t here;
        std::uint64_t left;
        std::memcpy(&here, pixels + k, 8);
        std::memcpy(&left, pixels + k - Channels, 8);
        if (here != left)
            break;
    }
    while (k < end && pixels[k] == pixels[k - Channels])
        ++k;
    // Rounds down to the pixel holding the differing byte: with 3 channels, byte 11 belongs to
    // pixel 3.
    return int(k / Channels);
}

} // namespace

// The single 0 is the start of the first row, so rowCount() is 0 before anything is appended.
PixelRuns::PixelRuns(int channels) : m_channels(channels), m_rowStarts{0}
{
    if (channels != 3 && channels != 4)
        throw std::invalid_argument("pixel runs hold 3 or 4 channels");
}

std::size_t PixelRuns::memoryBytes() const
{
    return m_runs.capacity() + m_rowStarts.capacity() * sizeof(std::size_t);
}

void PixelRuns::appendRow(const std::uint8_t* pixels, int width, int skipColumn)
{
    if (m_channels == 3)
        appendRuns<3>(pixels, width, skipColumn);
    else
        appendRuns<4>(pixels, width, skipColumn);
    m_rowStarts.push_back(m_runs.size());
}

template <int Channels> void PixelRuns::appendRuns(const std::uint8_t* pixels, int width, int skipColumn)
{
    // Runs are gathered here and appended a few hundred at a time.
    constexpr std::size_t runBytes = 2 + Channels;
    std::uint8_t gathered[256 * runBytes];
    std::size_t fill = 0;
    const auto addRun = [&](const std::uint8_t* colour, int length) {
        while (length > 0) {
            // The buffer holds a whole number of runs, so fill meets its size exactly and no run
            // is split.
            if (fill == sizeof gathered) {
                m_runs.insert(m_runs.end(), gathered, gathered + fill);
                fill = 0;
            }
            const std::uint16_t stored = std::uint16_t(std::min(length, maxRun));
            std::memcpy(gathered + fill, &stored, 2);
            std::memcpy(gathered + fill + 2, colour, Channels);
            fill += runBytes;
            length -= stored;
        }
    };
    // Each part of the row left and right of the left-out column in turn.
    const bool skips = skipColumn >= 0 && skipColumn < width;
    // With width 10 and column 4 left out the parts are 0..3 and 5..9; with nothing left out the
    // second part is empty.
    const int parts[][2] = {{0, skips ? skipColumn : width}, {skips ? skipColumn + 1 : width, width}};
    const std::uint8_t* colour = nullptr;
    int length = 0;
    for (const auto& [from, to] : parts) {
        for (int x = from; x < to;) {
            const std::uint8_t* pixel = pixels + std::size_t(x) * Channels;
            // length carries over from the first part, so equal colours on both sides of the
            // left-out column join into one run. At the start length is 0, which keeps memcmp from
            // reading the null colour.
            if (length == 0 || std::memcmp(pixel, colour, Channels) != 0) {
                addRun(colour, length);
                colour = pixel;
                length = 0;
            }
            // Starting at x + 1 keeps the left-hand neighbour inside the part, so the left-out
            // column is never compared.
            const int end = firstChange<Channels>(pixels, x + 1, to);
            length += end - x;
            x = end;
        }
    }
    addRun(colour, length);
    m_runs.insert(m_runs.end(), gathered, gathered + fill);
}

void PixelRuns::shrinkToFit()
{
    m_runs.shrink_to_fit();
    m_rowStarts.shrink_to_fit();
}

void PixelRuns::paintRgbRow(int row, std::uint8_t* dest, SheetPixelOrder order) const
{
    const std::uint8_t* run = m_runs.data() + m_rowStarts[std::size_t(row)];
    const std::uint8_t* end = m_runs.data() + m_rowStarts[std::size_t(row) + 1];
    if (order == SheetPixelOrder::Rgba)
        paintRuns<0, 1, 2>(run, end, dest);
    else
        paintRuns<2, 1, 0>(run, end, dest);
}

// Steps through runs of 6 bytes, so the object must have been made with 4 channels.
void PixelRuns::copyRgbaRow(int row, std::uint8_t* dest) const
{
    const std::uint8_t* run = m_runs.data() + m_rowStarts[std::size_t(row)];
    const std::uint8_t* end = m_runs.data() + m_rowStarts[std::size_t(row) + 1];
    while (run < end) {
        std::uint16_t length;
        std::memcpy(&length, run, 2);
        std::uint32_t pixel;
        std::memcpy(&pixel, run + 2, 4);
        run += 6;
        // Long runs (the sheet's white) go eight bytes at a time: both halves are the pixel.
        const std::uint64_t twoPixels = std::uint64_t(pixel) << 32 | pixel;
        int i = 0;
        for (; i + 2 <= length; i += 2, dest += 8)
            std::memcpy(dest, &twoPixels, 8);
        // An odd length leaves one pixel over.
        if (i < length) {
            std::memcpy(dest, &pixel, 4);
            dest += 4;
        }
    }
}
