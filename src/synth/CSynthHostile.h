#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds files of about a given size that make a reader hold as many
// objects per file byte as it can: the worst cases for its memory and work,
// used by the hostile-input tests and benchmarks.
class CSynthHostile {
public:
    enum Kind {
        kBigFileBlocks,     // models of 2-byte info blocks
        kBigFileSubObjects, // models of empty sub-objects
        kBigFileVertices,   // a model whose sub-objects hold vertices only
        kKeepPairs,         // block runs of 4-byte pairs
        kKeepRecords,       // block tables of plain 4-byte records
        kKeepLines,         // AI lines and items, as many sections as fit
        kArchiveImages,     // empty images, 40 bytes each
        kArchivePixels,     // one image of pixels
        kDamage,            // 16-bit values
        kLap,               // a lap file of the given size
        kBitmap,            // an 8-bit bitmap of the given size
        kPpm,               // a P6 picture of the given size
        kKindCount
    };

    static const char* Name(Kind kind);
    // A file of kind with at least about size bytes (the formats' counts
    // cap some kinds: those stop where the counts end).
    static std::vector<std::uint8_t> Make(Kind kind, std::size_t size);
    // The width and height of the picture Make(kPpm, size) holds; an
    // archive image of that size takes the import.
    static void PpmSize(std::size_t size, int& width, int& height);
};
