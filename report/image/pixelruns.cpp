#include "pixelruns.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int maxRun = 0xffff;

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

} // namespace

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
    const auto samePixel = [](const std::uint8_t* a, const std::uint8_t* b) {
        if constexpr (Channels == 4) {
            std::uint32_t x;
            std::uint32_t y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x == y;
        } else {
            return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        }
    };
    const auto addRun = [this](const std::uint8_t* colour, int length) {
        while (length > 0) {
            const std::uint16_t stored = std::uint16_t(std::min(length, maxRun));
            const std::size_t at = m_runs.size();
            m_runs.resize(at + 2 + Channels);
            std::memcpy(m_runs.data() + at, &stored, 2);
            std::memcpy(m_runs.data() + at + 2, colour, Channels);
            length -= stored;
        }
    };
    // Each part of the row left and right of the left-out column in turn.
    const int parts[][2] = {{0, skipColumn >= 0 && skipColumn < width ? skipColumn : width},
                            {skipColumn >= 0 && skipColumn < width ? skipColumn + 1 : width, width}};
    const std::uint8_t* colour = nullptr;
    int length = 0;
    for (const auto& [from, to] : parts) {
        for (int x = from; x < to; ++x) {
            const std::uint8_t* pixel = pixels + std::size_t(x) * Channels;
            if (length > 0 && samePixel(pixel, colour)) {
                ++length;
                continue;
            }
            addRun(colour, length);
            colour = pixel;
            length = 1;
        }
    }
    addRun(colour, length);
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
        for (int i = 0; i < length; ++i, dest += 4)
            std::memcpy(dest, &pixel, 4);
    }
}
