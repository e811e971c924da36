#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

struct PngReaderState;

// A PNG that cannot be read or written; the message (in English) says what is wrong.
class PngError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An embedded colour profile as its iCCP chunk holds it (name, method, compressed profile),
// carried unchanged from the template to the saved report.
struct PngColourProfile
{
    QByteArray chunkData; // empty: none
};

// Decodes a PNG held in memory one row at a time, as 8-bit RGB or RGBA, so that a large image
// can be used while it is being decoded. It reads what the report artwork is: 8-bit RGB or RGBA,
// not interlaced; any other kind of PNG is refused.
//
// It is our own because the decompression is what takes the time: libpng can only inflate
// with zlib, which alone took three quarters of a second of the report's work here, while
// ISA-L's inflate does the same in a sixth of that. What is left is small: walking the chunks
// with their CRCs, and undoing the five row filters.
//
// Every method throws PngError on damaged or unsupported data: a wrong signature or CRC, a cut,
// a deflate stream that is broken, too short, too long or fails its checksum, a bad row filter.
class PngRowReader
{
public:
    enum class Pixels { Rgb = 3, Rgba = 4 };

    // Reads the chunks up to the image data; data must stay valid while the reader lives.
    PngRowReader(const std::uint8_t* data, std::size_t size, Pixels pixels);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    int width() const;
    int height() const;
    std::size_t rowBytes() const; // of the rows readRows gives
    PngColourProfile colourProfile() const;

    // Decodes the next count rows to first, first + stride, ...
    void readRows(std::uint8_t* first, std::size_t stride, int count);
    // After the last row: checks that the image data ends there and reads the file to its end.
    void finish();

private:
    std::unique_ptr<PngReaderState> m;
};
