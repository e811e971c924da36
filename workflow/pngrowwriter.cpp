/*
 * Encodes rows of 8-bit RGBA pixels as a PNG straight to a QIODevice. The constructor creates the
 * libpng structures and writes the chunks that precede the pixels, writeRows adds rows from top to
 * bottom, and finish closes the image once all of them are in. PngWriterState carries the device,
 * the row count and the last error between these steps. A failed device write becomes a libpng
 * error, which jumps to the running helper and leaves the public method as a PngError.
 */
#include "pngrowwriter.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>
#include <cstdio>

// As in the reader: each function that calls libpng sets its own jump target and holds no
// object with a destructor.
struct PngWriterState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QIODevice* device = nullptr;
    int height = 0;
    int rowsWritten = 0;
    char message[256] = {};

    ~PngWriterState() { png_destroy_write_struct(&png, &info); }
};

namespace {

using State = PngWriterState;

// Bigger buffers mean fewer, larger image data chunks and fewer device writes.
constexpr std::size_t compressedChunkBytes = 256 * 1024;

void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<State*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void writeToDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    // A short write counts as a failure just as -1 does, because a gap in the stream would ruin
    // the PNG.
    if (state->device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the device refused the data");
}

// Deliberately does nothing, yet has to be passed: given a null flush function, libpng falls back
// on its stdio one, which would take the state pointer for a FILE*.
void flushDevice(png_structp) {}

bool writeHeader(State* state, int width, int height, int dotsPerMeter, const char* profileName,
                 const std::uint8_t* profile, std::size_t profileLength)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_write_fn(state->png, state, writeToDevice, flushDevice);
    png_set_IHDR(state->png, state->info, png_uint_32(width), png_uint_32(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_pHYs(state->png, state->info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter),
                 PNG_RESOLUTION_METER);
    // An empty profile means there is none, so the chunk is left out.
    if (profileLength > 0)
        png_set_iCCP(state->png, state->info, profileName, PNG_COMPRESSION_TYPE_BASE, profile,
                     png_uint_32(profileLength));
    // No row filter and the lowest real compression level trade a larger file for faster saving.
    png_set_filter(state->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(state->png, 1);
    png_set_compression_buffer_size(state->png, compressedChunkBytes);
    // Writes the header chunks, so size, resolution, profile and compression settings must all be
    // in place before it.
    png_write_info(state->png, state->info);
    return true;
}

bool writeRowsOrFail(State* state, const std::uint8_t* first, std::size_t stride, int count)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    for (int i = 0; i < count; ++i)
        png_write_row(state->png, first + std::size_t(i) * stride);
    return true;
}

bool finishOrFail(State* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_write_end(state->png, nullptr);
    return true;
}

} // namespace

PngRowWriter::PngRowWriter(QIODevice& device, int width, int height, int dotsPerMeter,
                           const PngColourProfile& profile)
    : m(std::make_unique<PngWriterState>())
{
    // Only the address is kept: the device must stay alive and open for writing until finish() has
    // returned.
    m->device = &device;
    m->height = height;
    m->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, m.get(), onError, onWarning);
    if (m->png)
        m->info = png_create_info_struct(m->png);
    if (!m->png || !m->info) {
        // As in the reader, m already owns what was created and releases it when this throws.
        throw PngError("out of memory");
    }
    // The raw pointers stay good during the call because the caller's profile owns the bytes; the
    // helper itself can then hold plain pointers only.
    if (!writeHeader(m.get(), width, height, dotsPerMeter, profile.name.constData(),
                     reinterpret_cast<const std::uint8_t*>(profile.data.constData()),
                     std::size_t(profile.data.size())))
        throw PngError(m->message);
}

PngRowWriter::~PngRowWriter() = default;

void PngRowWriter::writeRows(const std::uint8_t* first, std::size_t stride, int count)
{
    // With height 10 and 7 rows written, a count of 3 passes and 4 throws before anything reaches
    // the device.
    if (count < 0 || count > m->height - m->rowsWritten)
        throw PngError("writing beyond the last row");
    m->rowsWritten += count;
    if (!writeRowsOrFail(m.get(), first, stride, count))
        throw PngError(m->message);
}

void PngRowWriter::finish()
{
    // Checked before libpng writes the end chunk, so an image with 9 of 10 rows is reported and
    // not closed as if whole.
    if (m->rowsWritten != m->height)
        throw PngError("the image is not complete");
    if (!finishOrFail(m.get()))
        throw PngError(m->message);
}
