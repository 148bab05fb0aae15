#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Builds keep files for tests, section by section, with every count and
// size right unless a test asks otherwise.
class CKeepBytes {
public:
    // Physical section.
    int header[4] = {1, 2, 3, 4};
    int dRows = 5;
    int numBlocks[4] = {0, 0, 0, 0};
    int word10 = 0x77;
    std::vector<std::uint16_t> blockWords;               // the four block tables, raw
    std::vector<std::array<std::int32_t, 3>> points;     // x, z, y as stored
    std::vector<std::array<std::uint16_t, 4>> triangles; // p1, p2, p3, type
    std::vector<std::uint16_t> index;
    int end1 = 0x11;
    int end2 = 0x22;
    int padWord = 0x5A5A;
    std::vector<std::uint8_t> physicalExtra; // after the pad word, counted in the size
    int physicalSizeDelta = 0;               // added to the size word

    // AI data section: aiSections points per AI line (point i of line j at
    // x = 100 j + i, y = -(j + 1) - i), one item per section.
    int aiSections = 4;
    int pitPoints = 2;
    int extraPoints = 1;
    std::vector<std::uint16_t> stallWords; // the stall groups, raw
    std::vector<std::uint8_t> aiExtra;     // after the AI table, counted in the size
    int aiSizeDelta = 0;

    std::vector<std::uint8_t> cameraBytes;
    int cameraSize = -1; // -1: the number of camera bytes
    std::vector<std::uint8_t> pitLaneBytes;
    int pitLaneSize = -1;

    // Boundary: points k at (k, 2k); item k joins k and k + 1 (from/to
    // overridable).
    int boundaryPoints = 3;
    std::vector<std::array<std::uint16_t, 8>> wallItems = {{{1, 2, 3, 4, 0, 1, 7, 8}}, {{5, 6, 7, 8, 1, 2, 9, 10}}};
    int boundarySizeDelta = 0;
    std::vector<std::uint8_t> trailer;

    std::vector<std::uint8_t> Build() const;

    // Offsets of the sections in the last Build().
    mutable std::size_t aiStart = 0, pitStart = 0, cameraStart = 0, boundaryStart = 0;

    static double AIX(int line, int i) { return 100.0 * line + i; }
    static double AIY(int line, int i) { return -(line + 1) - i; }
    // A camera record whose 32 words are base, base + 1, ...
    static std::vector<std::uint8_t> Record(int words, std::int32_t base);
};
