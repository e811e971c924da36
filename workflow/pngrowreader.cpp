/*
 * Wraps libpng's progressive row decoding of a PNG in memory. The constructor checks the
 * signature, creates the libpng structures and has readHeader set up the conversion to 8-bit RGB
 * or RGBA; readRows then hands out rows in file order, and finish reads what follows them. All
 * steps share one PngReaderState, which libpng's callbacks reach through the pointers registered
 * with it. A failure travels from onError by a jump to the helper in progress, which returns
 * false, and its caller throws the stored message.
 */
#include "pngrowreader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// libpng reports errors by longjmp. Every function below that calls libpng sets the jump target
// itself and holds no object with a destructor, so that the jump skips nothing; the public
// methods turn the failure into a PngError.
struct PngReaderState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    int rowsRead = 0;
    char message[256] = {};

    // Also runs for a half-built state: libpng's destroy function accepts pointers that are still
    // null.
    ~PngReaderState() { png_destroy_read_struct(&png, &info, nullptr); }
};

namespace {

using State = PngReaderState;

void onError(png_structp png, png_const_charp message)
{
    // The text is copied into the state because it must outlive the jump; snprintf cuts it to 255
    // characters and a terminator.
    auto* state = static_cast<State*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    // Comparing with what is left avoids an overflowing sum, as offset never passes size. With
    // size 100 and offset 90, a length of 10 is copied and 11 is an error.
    if (length > state->size - state->offset)
        png_error(png, "unexpected end of data");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

bool readHeader(State* state, int channels)
{
    // setjmp returns 0 on the first pass and nonzero when onError jumps back, so each png_error
    // below ends here with false.
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_set_read_fn(state->png, state, readFromMemory);
#ifdef PNG_IGNORE_ADLER32
    // Each chunk's CRC already guards the compressed data; skipping zlib's second checksum
    // saves a tenth of the decoding time.
    png_set_option(state->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(state->png, state->info);
    if (png_get_interlace_type(state->png, state->info) != PNG_INTERLACE_NONE)
        png_error(state->png, "interlaced images are not supported");
    // Expands palettes and low-depth grey to 8 bits and turns tRNS transparency into an alpha
    // channel.
    png_set_expand(state->png);
    png_set_strip_16(state->png);
    png_set_gray_to_rgb(state->png);
    // A tRNS chunk counts as alpha because the expansion above makes a channel of it; adding a
    // filler as well would give one channel too many.
    const bool hasAlpha = (png_get_color_type(state->png, state->info) & PNG_COLOR_MASK_ALPHA) ||
                          png_get_valid(state->png, state->info, PNG_INFO_tRNS);
    if (channels == 4 && !hasAlpha)
        png_set_add_alpha(state->png, 0xff, PNG_FILLER_AFTER);
    if (channels == 3 && hasAlpha)
        png_set_strip_alpha(state->png);
    // Must follow the transformations and precede the getters below, which would otherwise
    // describe the pixels as stored in the file.
    png_read_update_info(state->png, state->info);
    state->width = int(png_get_image_width(state->png, state->info));
    state->height = int(png_get_image_height(state->png, state->info));
    state->rowBytes = png_get_rowbytes(state->png, state->info);
    // Confirms that rows are tightly packed in the requested format: 100 pixels as Rgba must take
    // 400 bytes.
    if (png_get_bit_depth(state->png, state->info) != 8 ||
        png_get_channels(state->png, state->info) != channels ||
        state->rowBytes != std::size_t(state->width) * std::size_t(channels))
        png_error(state->png, "unsupported pixel format");
    return true;
}

bool readRowsOrFail(State* state, std::uint8_t* first, std::size_t stride, int count)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    for (int i = 0; i < count; ++i)
        png_read_row(state->png, first + std::size_t(i) * stride, nullptr);
    return true;
}

bool finishOrFail(State* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_read_end(state->png, nullptr);
    return true;
}

} // namespace

PngRowReader::PngRowReader(const std::uint8_t* data, std::size_t size, Pixels pixels)
    : m(std::make_unique<PngReaderState>())
{
    m->data = data;
    m->size = size;
    // The size test comes first so that the signature check cannot read past a shorter buffer.
    // offset stays 0, since libpng reads the signature again itself.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw PngError("not a PNG file");
    m->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, m.get(), onError, onWarning);
    if (m->png)
        m->info = png_create_info_struct(m->png);
    if (!m->png || !m->info) {
        // The destructor of this class does not run when its constructor throws, but m is already
        // built and frees whatever was created.
        throw PngError("out of memory");
    }
    if (!readHeader(m.get(), int(pixels)))
        throw PngError(m->message);
}

PngRowReader::~PngRowReader() = default;

int PngRowReader::width() const
{
    return m->width;
}

int PngRowReader::height() const
{
    return m->height;
}

std::size_t PngRowReader::rowBytes() const
{
    return m->rowBytes;
}

PngColourProfile PngRowReader::colourProfile() const
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(m->png, m->info, &name, &compression, &data, &length) || !data)
        return {};
    // The bytes still belong to libpng, so both arrays take copies that can outlive the reader.
    return {QByteArray(name), QByteArray(reinterpret_cast<const char*>(data), int(length))};
}

void PngRowReader::readRows(std::uint8_t* first, std::size_t stride, int count)
{
    // Tested against the rows left: with height 10 and 8 rows read, a count of 2 passes and 3
    // throws before libpng is called.
    if (count < 0 || count > m->height - m->rowsRead)
        throw PngError("reading beyond the last row");
    m->rowsRead += count;
    if (!readRowsOrFail(m.get(), first, stride, count))
        throw PngError(m->message);
}

void PngRowReader::finish()
{
    if (!finishOrFail(m.get()))
        throw PngError(m->message);
}
