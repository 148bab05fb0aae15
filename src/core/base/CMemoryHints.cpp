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

void* CMemoryHints::AllocateHugeBlock()
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Map twice the size and keep the aligned middle.
    std::size_t span = kHugeBlock * 2;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (begin + kHugeBlock - 1) & ~(kHugeBlock - 1);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    std::uintptr_t tail = aligned + kHugeBlock;
    if (begin + span > tail)
        munmap(reinterpret_cast<void*>(tail), begin + span - tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, kHugeBlock, MADV_HUGEPAGE);
    // The block is filled object by object from here on.
    Prefault(block, kHugeBlock);
    return block;
#else
    return ::operator new(kHugeBlock);
#endif
}

void CMemoryHints::FreeHugeBlock(void* block)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    munmap(block, kHugeBlock);
#else
    ::operator delete(block);
#endif
}
