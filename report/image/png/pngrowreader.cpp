#include "pngrowreader.h"

#include "largebuffer.h"
#include "pngformat.h"

#if TALVENOR_USE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The inflater of the image data: ISA-L where the build has it, zlib otherwise. Both check the
// zlib header and the Adler-32 at the end of the stream.
class ImageDataInflater
{
public:
    enum class Result { Ok, ChecksumError, DataError };
    ImageDataInflater(const ImageDataInflater&) = delete;
    ImageDataInflater& operator=(const ImageDataInflater&) = delete;
#if TALVENOR_USE_ISAL
    ImageDataInflater()
    {
        isal_inflate_init(&m_stream);
        m_stream.crc_flag = ISAL_ZLIB;
    }
    Result run()
    {
        const int result = isal_inflate(&m_stream);
        if (result == ISAL_INCORRECT_CHECKSUM)
            return Result::ChecksumError;
        return result < 0 ? Result::DataError : Result::Ok;
    }
    bool finished() const
    {
        return m_stream.block_state == ISAL_BLOCK_FINISH;
    }
    inflate_state& stream()
    {
        return m_stream;
    }

private:
    inflate_state m_stream{};
#else
    ImageDataInflater()
    {
        if (inflateInit(&m_stream) != Z_OK)
            throw PngError("cannot start the inflater");
    }
    ~ImageDataInflater()
    {
        inflateEnd(&m_stream);
    }
    Result run()
    {
        const int result = ::inflate(&m_stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_finished = true;
        if (result == Z_DATA_ERROR)
            return m_stream.msg && std::strcmp(m_stream.msg, "incorrect data check") == 0
                       ? Result::ChecksumError
                       : Result::DataError;
        // Z_BUF_ERROR only says no progress was possible; the caller sees that for itself.
        return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR ? Result::Ok
                                                                                 : Result::DataError;
    }
    bool finished() const
    {
        return m_finished;
    }
    z_stream& stream()
    {
        return m_stream;
    }

private:
    z_stream m_stream{};
    bool m_finished = false;
#endif
};

} // namespace

struct PngReaderState
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0; // of the next chunk

    int width = 0;
    int height = 0;
    int fileChannels = 0;
    int outChannels = 0;
    std::size_t fileRowBytes = 0;
    QByteArray colourProfile;

    ImageDataInflater inflater;
    bool inImageData = false; // the chunk at offset is image data still to be fed
    int rowsRead = 0;

    // Row 0 holds the previous row, unfiltered, for the filters that look up; the batch follows.
    LargeBuffer rows;
    int batchRows = 0;
};

namespace {

using png::readBigEndian32;

[[noreturn]] void fail(const std::string& message)
{
    throw PngError(message);
}

struct Chunk
{
    const std::uint8_t* type;
    const std::uint8_t* data;
    std::uint32_t length;
};

// The chunk at the reader's offset, its CRC checked; the offset moves past it.
Chunk nextChunk(PngReaderState& state)
{
    if (state.size - state.offset < 12)
        fail("unexpected end of file");
    const std::uint8_t* start = state.data + state.offset;
    const std::uint32_t length = readBigEndian32(start);
    if (length > 0x7fffffffu || length > state.size - state.offset - 12)
        fail("unexpected end of file in a chunk");
    if (readBigEndian32(start + 8 + length) != png::chunkCrc(start + 4, length))
        fail("CRC error in chunk " + std::string(reinterpret_cast<const char*>(start + 4), 4));
    state.offset += 12 + std::size_t(length);
    return {start + 4, start + 8, length};
}

bool isType(const Chunk& chunk, const char* type)
{
    return std::memcmp(chunk.type, type, 4) == 0;
}

bool isCritical(const Chunk& chunk)
{
    return (chunk.type[0] & 0x20) == 0;
}

void readHeader(PngReaderState& state)
{
    if (state.size < 8 || std::memcmp(state.data, png::signature, 8) != 0)
        fail("not a PNG file");
    state.offset = 8;
    const Chunk header = nextChunk(state);
    if (!isType(header, "IHDR") || header.length != 13)
        fail("the file does not start with its header");
    const std::uint32_t width = readBigEndian32(header.data);
    const std::uint32_t height = readBigEndian32(header.data + 4);
    const int depth = header.data[8];
    const int colourType = header.data[9];
    if (width == 0 || height == 0 || width > png::maxSide || height > png::maxSide)
        fail("image size out of range");
    if (header.data[10] != 0 || header.data[11] != 0)
        fail("unknown compression or filter method");
    if (header.data[12] != 0)
        fail("interlaced images are not supported");
    if (depth != 8 || (colourType != png::rgb && colourType != png::rgba))
        fail("only 8-bit RGB and RGBA images are supported");
    state.width = int(width);
    state.height = int(height);
    state.fileChannels = colourType == png::rgba ? 4 : 3;
    state.fileRowBytes = std::size_t(width) * std::size_t(state.fileChannels);

    // Up to the first image data chunk: keep the colour profile, refuse what would change the
    // pixels (transparency of an RGB image, an unknown critical chunk).
    for (;;) {
        const std::size_t chunkStart = state.offset;
        const Chunk chunk = nextChunk(state);
        if (isType(chunk, "IDAT")) {
            state.offset = chunkStart;
            state.inImageData = true;
            return;
        }
        if (isType(chunk, "iCCP"))
            state.colourProfile = QByteArray(reinterpret_cast<const char*>(chunk.data), int(chunk.length));
        else if (isType(chunk, "tRNS"))
            fail("transparency chunks are not supported");
        else if (isType(chunk, "IEND"))
            fail("no image data");
        else if (isCritical(chunk) && !isType(chunk, "PLTE"))
            fail("unknown critical chunk");
    }
}

// Hands the inflater the next image data chunk; false when the image data is over.
bool feedImageData(PngReaderState& state)
{
    while (state.inImageData) {
        const std::size_t chunkStart = state.offset;
        const Chunk chunk = nextChunk(state);
        if (!isType(chunk, "IDAT")) {
            state.offset = chunkStart;
            state.inImageData = false;
            break;
        }
        if (chunk.length > 0) {
            state.inflater.stream().next_in = const_cast<std::uint8_t*>(chunk.data);
            state.inflater.stream().avail_in = chunk.length;
            return true;
        }
    }
    return false;
}

// One step of the inflater; damaged data ends in an error, never in a loop without progress.
void inflateStep(PngReaderState& state)
{
    auto& stream = state.inflater.stream();
    const std::uint32_t inBefore = stream.avail_in;
    const std::uint32_t outBefore = stream.avail_out;
    const ImageDataInflater::Result result = state.inflater.run();
    if (result == ImageDataInflater::Result::ChecksumError)
        fail("image data checksum error");
    if (result == ImageDataInflater::Result::DataError)
        fail("damaged image data");
    if (stream.avail_in == inBefore && stream.avail_out == outBefore && !state.inflater.finished())
        fail(inBefore == 0 ? "not enough image data" : "damaged image data");
}

// Inflates exactly length bytes of filtered rows to out.
void inflateExactly(PngReaderState& state, std::uint8_t* out, std::size_t length)
{
    auto& stream = state.inflater.stream();
    stream.next_out = out;
    stream.avail_out = std::uint32_t(length);
    while (stream.avail_out > 0) {
        if (state.inflater.finished())
            fail("not enough image data");
        // With no data left the inflater may still hold decoded bytes to hand out.
        if (stream.avail_in == 0)
            feedImageData(state);
        inflateStep(state);
    }
}

// Written to compile without branches: rows of text defeat branch prediction.
int paeth(int left, int up, int upLeft)
{
    const int distanceLeft = std::abs(up - upLeft);
    const int distanceUp = std::abs(left - upLeft);
    const int distanceUpLeft = std::abs(left + up - 2 * upLeft);
    const int upOrUpLeft = distanceUp <= distanceUpLeft ? up : upLeft;
    return distanceLeft <= distanceUp && distanceLeft <= distanceUpLeft ? left : upOrUpLeft;
}

// The Up filter, sixteen bytes at a time where the processor has SSE2, else eight: byte-wise
// sums without carries between the bytes.
void addPriorRow(std::uint8_t* row, const std::uint8_t* prior, std::size_t length)
{
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 16 <= length; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(a, b));
    }
#endif
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, row + i, 8);
        std::memcpy(&b, prior + i, 8);
        const std::uint64_t sum = ((a & low7) + (b & low7)) ^ ((a ^ b) & ~low7);
        std::memcpy(row + i, &sum, 8);
    }
    for (; i < length; ++i)
        row[i] = std::uint8_t(row[i] + prior[i]);
}

// Whether the 16 bytes at a and b are the same; zero: whether those at a are all zero.
bool same16(const std::uint8_t* a, const std::uint8_t* b)
{
    std::uint64_t x[2];
    std::uint64_t y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

bool zero16(const std::uint8_t* a)
{
    std::uint64_t words[2];
    std::memcpy(words, a, 16);
    return (words[0] | words[1]) == 0;
}

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The Paeth filter. Where a byte's left, upper and upper-left neighbours are equal, Paeth
// predicts that value; with a filtered byte of zero the row then repeats the row above. The
// artwork is mostly flat colour, so whole stretches are copied 16 bytes at a time: where the
// filtered bytes are zero, the row above repeats itself one pixel on, and the pixel left of the
// stretch equals the one above it, every byte of the stretch is the byte above it. The rest goes
// a byte at a time.
void unpaeth(std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::size_t bpp)
{
    for (std::size_t i = 0; i < bpp; ++i)
        row[i] = std::uint8_t(row[i] + prior[i]);
    // Whether the pixel left of i equals the one above it; a copied stretch keeps it so.
    bool leftAsAbove = sameBytes(row, prior, bpp);
    std::size_t i = bpp;
    while (i < length) {
        if (leftAsAbove && i + 16 <= length && zero16(row + i) && same16(prior + i, prior + i - bpp)) {
            std::memcpy(row + i, prior + i, 16);
            i += 16;
            continue;
        }
        const std::size_t end = std::min(length, i + 16);
        for (; i < end; ++i)
            row[i] = std::uint8_t(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
        leftAsAbove = sameBytes(row + i - bpp, prior + i - bpp, bpp);
    }
}

// Undoes a row's filter in place; prior is the previous row, already unfiltered.
void unfilter(int filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length, int bpp)
{
    switch (filter) {
    case 0:
        return;
    case 1:
        for (std::size_t i = std::size_t(bpp); i < length; ++i)
            row[i] = std::uint8_t(row[i] + row[i - std::size_t(bpp)]);
        return;
    case 2:
        addPriorRow(row, prior, length);
        return;
    case 3:
        for (std::size_t i = 0; i < std::size_t(bpp); ++i)
            row[i] = std::uint8_t(row[i] + prior[i] / 2);
        for (std::size_t i = std::size_t(bpp); i < length; ++i)
            row[i] = std::uint8_t(row[i] + (row[i - std::size_t(bpp)] + prior[i]) / 2);
        return;
    case 4:
        unpaeth(row, prior, length, std::size_t(bpp));
        return;
    default:
        fail("unknown row filter");
    }
}

void convertRow(const std::uint8_t* from, int fromChannels, std::uint8_t* to, int toChannels, int width)
{
    if (fromChannels == toChannels) {
        std::memcpy(to, from, std::size_t(width) * std::size_t(toChannels));
    } else if (toChannels == 4) {
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xff;
        }
    } else {
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

} // namespace

PngRowReader::PngRowReader(const std::uint8_t* data, std::size_t size, Pixels pixels)
    : m(std::make_unique<PngReaderState>())
{
    m->data = data;
    m->size = size;
    m->outChannels = int(pixels);
    readHeader(*m);
    // Inflate about a megabyte at a time: large enough to keep the inflater busy, small enough
    // not to hold a second copy of a strip.
    const std::size_t stride = m->fileRowBytes + 1;
    m->batchRows = int(std::clamp<std::size_t>((std::size_t(1) << 20) / stride, 1, 256));
    m->rows = LargeBuffer(stride * std::size_t(m->batchRows + 1));
    std::memset(m->rows.data(), 0, stride); // the row above the first is all zeros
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
    return std::size_t(m->width) * std::size_t(m->outChannels);
}

PngColourProfile PngRowReader::colourProfile() const
{
    return {m->colourProfile};
}

void PngRowReader::readRows(std::uint8_t* first, std::size_t stride, int count)
{
    if (count < 0 || count > m->height - m->rowsRead)
        throw PngError("reading beyond the last row");
    const std::size_t fileStride = m->fileRowBytes + 1;
    std::uint8_t* const previous = m->rows.data();
    std::uint8_t* const batch = previous + fileStride;
    for (int done = 0; done < count;) {
        const int rows = std::min(m->batchRows, count - done);
        inflateExactly(*m, batch, fileStride * std::size_t(rows));
        for (int i = 0; i < rows; ++i) {
            std::uint8_t* row = batch + std::size_t(i) * fileStride;
            const std::uint8_t* prior = row - fileStride;
            unfilter(row[0], row + 1, prior + 1, m->fileRowBytes, m->fileChannels);
            convertRow(row + 1, m->fileChannels, first + std::size_t(done + i) * stride, m->outChannels,
                       m->width);
        }
        std::memcpy(previous, batch + std::size_t(rows - 1) * fileStride, fileStride);
        done += rows;
        m->rowsRead += rows;
    }
}

void PngRowReader::finish()
{
    if (m->rowsRead != m->height)
        throw PngError("the image was not read to its end");
    // The deflate stream must end right after the last row, its checksum right.
    std::uint8_t extra[64];
    auto& stream = m->inflater.stream();
    while (!m->inflater.finished()) {
        stream.next_out = extra;
        stream.avail_out = sizeof extra;
        if (stream.avail_in == 0)
            feedImageData(*m);
        inflateStep(*m);
        if (stream.avail_out != sizeof extra)
            fail("too much image data");
    }
    if (stream.avail_in > 0)
        fail("data after the end of the image data");
    while (feedImageData(*m)) {
        if (stream.avail_in > 0)
            fail("data after the end of the image data");
    }
    for (;;) {
        const Chunk chunk = nextChunk(*m);
        if (isType(chunk, "IEND"))
            return;
        if (isCritical(chunk))
            fail("unexpected critical chunk after the image data");
    }
}
