#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

struct PngReaderState;

// A PNG that cannot be read or written; the message is libpng's or ours, in English.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An embedded colour profile, carried from the template to the saved report.
struct PngColourProfile {
    QByteArray name;
    QByteArray data; // empty: none
};

// Decodes a PNG held in memory one row at a time, as 8-bit RGB or RGBA whatever the file's own
// colour type and depth, so that a large image can be decoded while it is being used.
// Interlaced files are refused: their rows are only complete at the end.
// Every method throws PngError on damaged or unsupported data.
class PngRowReader {
public:
    enum class Pixels { Rgb = 3, Rgba = 4 };

    // Reads the header; data must stay valid while the reader lives.
    PngRowReader(const std::uint8_t* data, std::size_t size, Pixels pixels);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    int width() const;
    int height() const;
    std::size_t rowBytes() const;
    PngColourProfile colourProfile() const;

    // Decodes the next count rows to first, first + stride, ...
    void readRows(std::uint8_t* first, std::size_t stride, int count);
    // After the last row: reads the rest of the file up to its end chunk.
    void finish();

private:
    std::unique_ptr<PngReaderState> m;
};
