#include "CMemoryHints.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void CMemoryHints::PreferHugePages(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t huge = std::uintptr_t(2) << 20;
    std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t end = begin + size;
    std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    std::uintptr_t last = end & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void CMemoryHints::Prefault(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const std::uintptr_t page = 4096;
    std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    std::uintptr_t last = (begin + size) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

std::size_t CMemoryHints::BlockSize(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t page = 4096;
    const std::size_t bytes = (size + page - 1) & ~(page - 1);
    if (bytes % kHugeBlock > kHugeBlock / 2)
        return (bytes + kHugeBlock - 1) & ~(kHugeBlock - 1);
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
        std::uintptr_t aligned = (begin + kHugeBlock - 1) & ~(kHugeBlock - 1);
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
