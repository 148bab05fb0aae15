#pragma once

#include <cstddef>

// Hints to the operating system about large buffers.
class CMemoryHints {
public:
    // Asks for huge pages for the 2 MiB-aligned part of a buffer that has not
    // been touched yet: reading a big track then takes a few hundred page
    // faults instead of tens of thousands. Does nothing where unsupported.
    static void PreferHugePages(void* data, std::size_t size);
    // Maps in the pages of a buffer that is about to be filled, in one
    // call instead of one fault per page. Does nothing where unsupported.
    static void Prefault(void* data, std::size_t size);

    // The size of a huge page.
    static constexpr std::size_t kHugeBlock = std::size_t(2) << 20;
    // A block of size bytes to be filled at once, its pages mapped in
    // (huge pages for its 2 MiB-aligned part where the system offers them);
    // give it back with FreeBlock and the same size.
    static void* AllocateBlock(std::size_t size);
    // The size AllocateBlock gives for size: whole pages, and whole huge
    // pages when the last one would be more than half used (its part in
    // small pages would cost more time than the rest of it memory).
    static std::size_t BlockSize(std::size_t size);
    static void FreeBlock(void* block, std::size_t size);
};
