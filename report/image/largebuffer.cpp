/*
 * Owns one block of bytes, taken from an anonymous mapping on Linux and from new[] elsewhere. The
 * mapping is larger than the block, so the aligned address handed out and the address to unmap are
 * kept apart. Moving transfers all four members and leaves the source empty, so one object
 * releases each block.
 */
#include "largebuffer.h"

#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
#ifdef __linux__
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
#endif
} // namespace

LargeBuffer::LargeBuffer(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0)
        return;
#ifdef __linux__
    // Map one huge page more than needed so that the block can start on a huge page boundary.
    const std::size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    // For 3 MiB, rounded is 4 MiB and 6 MiB are mapped.
    m_mappedBytes = rounded + hugePageBytes;
    m_mapping = mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(m_mapping);
    // The mask works because the page size is a power of two. The start moves by less than one
    // huge page, so the rounded bytes still fit in the mapping.
    const auto aligned = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
    m_data = reinterpret_cast<std::uint8_t*>(aligned);
    madvise(m_data, rounded, MADV_HUGEPAGE); // only a hint: without huge pages all still works
#else
    m_data = new std::uint8_t[bytes];
#endif
}

LargeBuffer::~LargeBuffer()
{
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapping(std::exchange(other.m_mapping, nullptr)), m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    // Without this test a self-move would release the block it is about to take.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
    }
    return *this;
}

void LargeBuffer::release()
{
#ifdef __linux__
    if (m_mapping)
        munmap(m_mapping, m_mappedBytes);
#else
    delete[] m_data;
#endif
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
    m_mappedBytes = 0;
}
