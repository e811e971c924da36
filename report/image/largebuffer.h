#pragma once

#include <cstddef>
#include <cstdint>

// An uninitialised block of bytes for decoded images. On Linux it asks for transparent huge
// pages: first touching 140 MB in 4 KiB pages costs hundreds of milliseconds on some virtual
// machines, in 2 MiB pages a few dozen.
class LargeBuffer
{
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_mapping = nullptr;
    std::size_t m_mappedBytes = 0;
};
