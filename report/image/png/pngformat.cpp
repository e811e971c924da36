/*
 * Converts 32-bit numbers to and from big-endian bytes and computes PNG chunk checksums with zlib.
 */
#include "pngformat.h"

#include <zlib.h>

namespace png {

std::uint32_t readBigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value)
{
    bytes[0] = std::uint8_t(value >> 24);
    bytes[1] = std::uint8_t(value >> 16);
    bytes[2] = std::uint8_t(value >> 8);
    bytes[3] = std::uint8_t(value);
}

std::uint32_t chunkCrc(const std::uint8_t* typeAndData, std::uint32_t dataLength)
{
    // The added 4 covers the chunk type, which lies in front of the data.
    return std::uint32_t(crc32(0, typeAndData, dataLength + 4));
}

} // namespace png
