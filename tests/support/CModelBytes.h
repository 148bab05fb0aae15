#pragma once

#include "CByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes M3D models byte by byte for tests, independent of the model writer.
class CM3d;

class CModelBytes {
public:
    struct Vertex {
        std::int32_t x = 0, z = 0, y = 0;
        std::uint16_t u = 0;
        std::uint8_t a = 0, b = 0;
        std::uint16_t v = 0;
        std::uint16_t unks[7] = {0, 0, 0, 0, 0, 0, 0};
    };
    struct Polygon {
        std::uint16_t lead = 0, p1 = 0, p2 = 0, p3 = 0, tex = 0;
        std::uint8_t g1 = 0, b1 = 0, r1 = 0, f1 = 0;
        std::uint8_t c2[4] = {0, 0, 0, 0};
        std::uint8_t c3[4] = {0, 0, 0, 0};
        std::uint16_t unk5 = 0;
    };
    struct Sub {
        std::string name;
        std::uint16_t size = 0, sizeHi = 0;
        std::uint16_t header[14] = {0};
        std::vector<Vertex> verts;
        std::vector<Polygon> polys;
        // Counts written in the header; negative: the list sizes.
        int nv = -1, np = -1;
    };
    struct Block {
        int length = 0; // record length; 0: from the values
        std::vector<int> values;
    };

    std::uint8_t magic[4] = {'M', '3', 'D', 0};
    std::int32_t unk4 = 0, unk2 = 0, word20 = 0, word24 = 0, offsetToNext = 0;
    std::vector<Block> blocks;
    std::vector<Sub> subs;
    std::vector<std::string> textures;
    int blockCount = -1, subCount = -1, textureCount = -1; // negative: the list sizes

    // A block of 40 values placing count sub-objects from first at (x, y, z).
    static Block Placing(int parent, int first, int count, int x = 0, int y = 0, int z = 0, int damage = 0);
    // Adds to a model in memory a block that places count sub-objects from
    // first at (x, y, z).
    static void AddPlacing(CM3d* model, int first, int count, int x, int y, int z);

    void Write(CByteWriter& out) const;
    std::vector<std::uint8_t> Bytes() const;
};
