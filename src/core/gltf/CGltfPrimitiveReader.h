#pragma once

#include "CGltfTransform.h"

#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the data of a glTF's primitives: positions, U/Vs, vertex ids and
// indices, each within its buffer whatever the file's counts and offsets
// say. What it cannot read is refused (CGltfRefusal) naming what.
class CGltfPrimitiveReader {
public:
    // One primitive read: its vertices and its triangles (or segments).
    struct Primitive {
        std::vector<float> xyz;
        std::vector<float> uv;  // empty when the primitive has none
        std::vector<float> ids; // TEXCOORD_1; empty when none
        std::vector<std::uint32_t> indices;
        std::string material; // without Blender's ".001"
        std::size_t Count() const { return xyz.size() / 3; }
    };

    // zUp: the file holds Blender's Z-up axes; positions are read turned
    // back to the export's (CGltfUpAxis).
    explicit CGltfPrimitiveReader(const tinygltf::Model& m, bool zUp = false) : m_M(m), m_ZUp(zUp) {}

    // p read as mode's triangles (TINYGLTF_MODE_TRIANGLES) or segments;
    // what names it in refusals.
    Primitive Read(const tinygltf::Primitive& p, const std::string& what, int mode) const;

    // The primitive's mode (triangles when it names none).
    static int ModeOf(const tinygltf::Primitive& p) { return p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode; }
    static bool LooseEdgesOrPoints(int mode);

private:
    std::vector<float> Floats(int index, int components, const std::string& what) const;
    std::vector<std::uint32_t> Indices(int index, const std::string& what) const;
    const tinygltf::Accessor& AccessorAt(int index, const std::string& what) const;
    void Locate(const tinygltf::Accessor& a, std::size_t element, const std::string& what, const std::uint8_t*& base,
                std::size_t& stride) const;

    const tinygltf::Model& m_M;
    bool m_ZUp;
};
