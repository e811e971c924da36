#pragma once

#include "pngrowreader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QIODevice;
struct PngWriterState;

// Encodes an 8-bit RGBA PNG one row at a time onto a device. Tuned for speed on large sheets
// of flat colour: no row filter, and ISA-L's fast deflate (libpng's writer, bound to zlib,
// took three times as long at zlib's fastest level). Our own part is the chunk framing.
// Every method throws PngError when the device refuses a write or deflate fails.
class PngRowWriter
{
public:
    // Writes the header, with the physical resolution and, if given, the colour profile.
    PngRowWriter(QIODevice& device, int width, int height, int dotsPerMeter,
                 const PngColourProfile& profile = {});
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // Encodes the next count rows from first, first + stride, ...
    void writeRows(const std::uint8_t* first, std::size_t stride, int count);
    // After the last row: writes the end chunk.
    void finish();

private:
    std::unique_ptr<PngWriterState> m;
};
