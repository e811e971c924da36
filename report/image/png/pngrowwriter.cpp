/*
 * Streams an RGBA image to a device as a PNG without holding the whole file in memory. Rows are
 * copied behind a zero filter byte into a batch; a full batch, or the one with the last row, is
 * deflated into a reusable chunk buffer that is framed and written whenever its data area fills.
 * All batches feed one deflate stream, so the IDAT chunks join into one zlib stream whatever their
 * borders. The constructor writes the chunks ahead of the image data, so the device must accept
 * writes by then; after that come exactly height rows, then finish().
 */
#include "pngrowwriter.h"

#include "largebuffer.h"
#include "pngformat.h"

#include <QIODevice>

#if TALVENOR_USE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

#include <cstring>
#include <vector>

namespace {

// Image data is written in chunks of this size: few device writes, little memory.
constexpr std::size_t chunkDataBytes = 256 * 1024;
// Rows gathered, each behind its filter byte, before they go to the deflater.
constexpr std::size_t batchBytes = std::size_t(1) << 20;

// The deflate stream of the image data at level 1: ISA-L where the build has it, zlib
// otherwise. Both write the zlib header and Adler-32 that PNG wants.
class ImageDataDeflater
{
public:
    // A copy would point to the same work buffer or zlib state as the original, and with zlib both
    // would release it.
    ImageDataDeflater(const ImageDataDeflater&) = delete;
    ImageDataDeflater& operator=(const ImageDataDeflater&) = delete;
#if TALVENOR_USE_ISAL
    ImageDataDeflater() : m_buffer(ISAL_DEF_LVL1_DEFAULT)
    {
        isal_deflate_init(&m_stream);
        // Set after isal_deflate_init, which resets these fields. Level 1 needs a work buffer
        // supplied by the caller.
        m_stream.level = 1;
        m_stream.level_buf = m_buffer.data();
        m_stream.level_buf_size = std::uint32_t(m_buffer.size());
        m_stream.gzip_flag = IGZIP_ZLIB;
    }
    // Deflates from in to out until either is used up; with last, ends the stream.
    bool run(bool last)
    {
        m_stream.end_of_stream = last ? 1 : 0;
        m_stream.flush = NO_FLUSH;
        return isal_deflate(&m_stream) == COMP_OK;
    }
    bool finished() const
    {
        return m_stream.internal_state.state == ZSTATE_END;
    }
    isal_zstream& stream()
    {
        return m_stream;
    }

private:
    isal_zstream m_stream{};
    std::vector<std::uint8_t> m_buffer;
#else
    ImageDataDeflater()
    {
        if (deflateInit(&m_stream, 1) != Z_OK)
            throw PngError("deflate failed");
    }
    ~ImageDataDeflater()
    {
        deflateEnd(&m_stream);
    }
    bool run(bool last)
    {
        const int result = ::deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
        // With Z_FINISH, Z_OK means that the room ran out before the stream ended; deflateBatch
        // then offers new room and calls again.
        m_finished = result == Z_STREAM_END;
        // Z_BUF_ERROR only says no progress was possible with the room given.
        return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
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

struct PngWriterState
{
    QIODevice* device = nullptr;
    int width = 0;
    int height = 0;
    // Rows taken by writeRows, including those still waiting in batch.
    int rowsWritten = 0;
    bool finished = false;

    ImageDataDeflater deflater;

    LargeBuffer batch; // rows waiting for the deflater, each behind its filter byte 0 (none)
    int batchCapacity = 0;
    int batchRows = 0;

    std::vector<std::uint8_t> chunk; // length, "IDAT", data, CRC
    std::size_t chunkFill = 0;       // data bytes in chunk
};

namespace {

[[noreturn]] void fail(const char* message)
{
    throw PngError(message);
}

void writeBytes(PngWriterState& state, const std::uint8_t* bytes, std::size_t length)
{
    // A short write counts as a failure too, since nothing here resumes a partly written chunk.
    if (state.device->write(reinterpret_cast<const char*>(bytes), qint64(length)) != qint64(length))
        fail("the device refused the data");
}

// Frames data (at chunk + 8, length bytes) as a chunk of the given type and writes it.
void writeFramedChunk(PngWriterState& state, std::uint8_t* chunk, const char* type, std::uint32_t length)
{
    png::writeBigEndian32(chunk, length);
    // The type goes in before the CRC is taken: PNG's CRC covers type and data, but not the
    // length.
    std::memcpy(chunk + 4, type, 4);
    png::writeBigEndian32(chunk + 8 + length, png::chunkCrc(chunk + 4, length));
    // The 12 bytes are length, type and CRC at 4 each, so a 13-byte IHDR takes 25 bytes on the
    // device.
    writeBytes(state, chunk, 12 + std::size_t(length));
}

void writeChunk(PngWriterState& state, const char* type, const std::uint8_t* data, std::uint32_t length)
{
    std::vector<std::uint8_t> chunk(12 + std::size_t(length));
    // IEND comes with a null pointer and length 0, and memcpy must not be given null even for no
    // bytes.
    if (length > 0)
        std::memcpy(chunk.data() + 8, data, length);
    writeFramedChunk(state, chunk.data(), type, length);
}

void flushImageData(PngWriterState& state)
{
    // Nothing is left when the stream ended just as a chunk filled; an empty IDAT is not written.
    if (state.chunkFill == 0)
        return;
    writeFramedChunk(state, state.chunk.data(), "IDAT", std::uint32_t(state.chunkFill));
    state.chunkFill = 0;
}

void deflateBatch(PngWriterState& state, bool last)
{
    auto& stream = state.deflater.stream();
    stream.next_in = state.batch.data();
    stream.avail_in = std::uint32_t(std::size_t(state.batchRows) * (std::size_t(state.width) * 4 + 1));
    // Without last, the loop stops once the input is taken, and what the deflater still holds
    // comes out with a later batch. With last, it goes on until the stream has really ended.
    do {
        // New output goes behind what earlier batches left in the chunk. With chunkFill at 100,000
        // the room is 162,144 bytes; if 2,144 of them stay unused, chunkFill becomes 260,000.
        stream.next_out = state.chunk.data() + 8 + state.chunkFill;
        stream.avail_out = std::uint32_t(chunkDataBytes - state.chunkFill);
        if (!state.deflater.run(last))
            fail("deflate failed");
        state.chunkFill = chunkDataBytes - stream.avail_out;
        // A full chunk goes out at once, so that the next pass has room to write to.
        if (state.chunkFill == chunkDataBytes)
            flushImageData(state);
    } while (stream.avail_in > 0 || (last && !state.deflater.finished()));
    state.batchRows = 0;
    if (last)
        flushImageData(state);
}

} // namespace

PngRowWriter::PngRowWriter(QIODevice& device, int width, int height, int dotsPerMeter,
                           const PngColourProfile& profile)
    : m(std::make_unique<PngWriterState>())
{
    // Checked before the first write, so a refused size leaves the device untouched.
    if (width <= 0 || height <= 0 || std::uint32_t(width) > png::maxSide ||
        std::uint32_t(height) > png::maxSide)
        fail("image size out of range");
    m->device = &device;
    m->width = width;
    m->height = height;

    const std::size_t stride = std::size_t(width) * 4 + 1;
    // A width of 1000 gives a stride of 4001 and 262 rows in a batch. A row longer than batchBytes
    // still gets a batch of one.
    m->batchCapacity = int(std::max<std::size_t>(1, batchBytes / stride));
    m->batch = LargeBuffer(stride * std::size_t(m->batchCapacity));
    m->chunk.resize(12 + chunkDataBytes);

    writeBytes(*m, png::signature, sizeof png::signature);
    // Bytes 10 to 12 stay 0: deflate compression, the standard filter method, no interlacing.
    std::uint8_t header[13] = {};
    png::writeBigEndian32(header, std::uint32_t(width));
    png::writeBigEndian32(header + 4, std::uint32_t(height));
    header[8] = 8; // bits per sample
    header[9] = png::rgba;
    writeChunk(*m, "IHDR", header, sizeof header);
    // PNG wants iCCP and pHYs ahead of the first IDAT, so both are written before any row can come
    // in.
    if (!profile.chunkData.isEmpty())
        writeChunk(*m, "iCCP", reinterpret_cast<const std::uint8_t*>(profile.chunkData.constData()),
                   std::uint32_t(profile.chunkData.size()));
    std::uint8_t resolution[9] = {};
    png::writeBigEndian32(resolution, std::uint32_t(dotsPerMeter));
    png::writeBigEndian32(resolution + 4, std::uint32_t(dotsPerMeter));
    resolution[8] = 1; // per metre
    writeChunk(*m, "pHYs", resolution, sizeof resolution);
}

// Writes nothing: a writer dropped before finish() leaves a PNG without its end chunk.
PngRowWriter::~PngRowWriter() = default;

void PngRowWriter::writeRows(const std::uint8_t* first, std::size_t stride, int count)
{
    // Comparing with the rows left avoids a sum that could overflow. The check precedes the
    // copying, so a refused call changes nothing.
    if (count < 0 || count > m->height - m->rowsWritten)
        throw PngError("writing beyond the last row");
    const std::size_t rowBytes = std::size_t(m->width) * 4;
    for (int i = 0; i < count; ++i) {
        std::uint8_t* row = m->batch.data() + std::size_t(m->batchRows) * (rowBytes + 1);
        row[0] = 0; // filter: none
        std::memcpy(row + 1, first + std::size_t(i) * stride, rowBytes);
        ++m->batchRows;
        ++m->rowsWritten;
        // The last row ends the deflate stream even if the batch is part full: 600 rows at 262 a
        // batch go out as 262, 262 and 76.
        const bool last = m->rowsWritten == m->height;
        if (m->batchRows == m->batchCapacity || last)
            deflateBatch(*m, last);
    }
}

void PngRowWriter::finish()
{
    // The deflate stream was already ended by the last row in writeRows, so only IEND is left to
    // write; a repeated call adds nothing.
    if (m->rowsWritten != m->height)
        fail("the image is not complete");
    if (!m->finished) {
        writeChunk(*m, "IEND", nullptr, 0);
        m->finished = true;
    }
}
