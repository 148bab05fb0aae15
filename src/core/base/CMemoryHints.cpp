/*
 * Wraps Linux memory advice and anonymous mappings for large buffers, falling back to no-ops and
 * operator new elsewhere. AllocateBlock sizes a request with BlockSize, maps it (aligned to a huge
 * page when it is at least one), advises huge pages and prefaults it. FreeBlock recomputes the
 * same size from the caller's size to unmap the block, so both calls must be given equal sizes.
 */
#include "CMemoryHints.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::uintptr_t kPage = 4096;

// Valid only for power-of-two units, which both page sizes used here are.
constexpr std::uintptr_t RoundDown(std::uintptr_t value, std::uintptr_t unit) { return value & ~(unit - 1); }
constexpr std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit)
{
    return RoundDown(value + unit - 1, unit);
}

#if defined(__linux__)
// Gives advice for the whole units (pages, huge pages) inside a buffer.
[[maybe_unused]] void AdviseWhole(void* data, std::size_t size, std::uintptr_t unit, int advice)
{
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = RoundUp(begin, unit);
    // Example with 4096-byte pages: begin 0x1800 and size 0x3000 give first 0x2000 and last
    // 0x4000, two pages; partial pages at either end are left alone, and a buffer holding no whole
    // unit gets no call.
    const std::uintptr_t last = RoundDown(begin + size, unit);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif
} // namespace

void CMemoryHints::PreferHugePages(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    AdviseWhole(data, size, kHugeBlock, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void CMemoryHints::Prefault(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    AdviseWhole(data, size, kPage, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

std::size_t CMemoryHints::BlockSize(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t bytes = RoundUp(size, kPage);
    // Example: 3.5 MiB leaves 1.5 MiB past the last 2 MiB boundary, more than half, so it becomes
    // 4 MiB; 3 MiB leaves exactly half and stays 3 MiB.
    if (bytes % kHugeBlock > kHugeBlock / 2)
        return RoundUp(bytes, kHugeBlock);
    return bytes;
#else
    return size;
#endif
}

void* CMemoryHints::AllocateBlock(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t bytes = BlockSize(size);
    if (bytes >= kHugeBlock) {
        // Starts on a huge page boundary: map a huge page more and trim.
        std::size_t span = bytes + kHugeBlock;
        void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
        std::uintptr_t aligned = RoundUp(begin, kHugeBlock);
        // Unmaps the unaligned head and the surplus tail, leaving exactly bytes mapped from the
        // aligned start.
        if (aligned > begin)
            munmap(raw, aligned - begin);
        std::uintptr_t tail = aligned + bytes;
        if (begin + span > tail)
            munmap(reinterpret_cast<void*>(tail), begin + span - tail);
        void* block = reinterpret_cast<void*>(aligned);
        PreferHugePages(block, bytes);
        Prefault(block, bytes);
        return block;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    Prefault(block, bytes);
    return block;
#else
    return ::operator new(size);
#endif
}

void CMemoryHints::FreeBlock(void* block, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    munmap(block, BlockSize(size));
#else
    (void)size;
    ::operator delete(block);
#endif
}
