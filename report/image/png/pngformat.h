#pragma once

#include <cstdint>

// The few facts of the PNG file format that our row reader and writer share.
namespace png {

inline constexpr std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr int rgb = 2; // colour types
inline constexpr int rgba = 6;
// Larger sides are refused before any memory is set aside for them.
inline constexpr std::uint32_t maxSide = 1u << 20;

std::uint32_t readBigEndian32(const std::uint8_t* bytes);
void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value);
// The CRC stored after a chunk: over its 4-byte type and its data, which follow each other.
std::uint32_t chunkCrc(const std::uint8_t* typeAndData, std::uint32_t dataLength);

} // namespace png
