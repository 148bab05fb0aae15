/*
 * Reads one glTF primitive into flat arrays. Read looks up the POSITION, TEXCOORD_0 and TEXCOORD_1
 * accessors and copies each through Floats, then takes the indices through Indices or makes 0..n-1
 * when the primitive has none. Floats and Indices both go through AccessorAt, which checks the
 * accessor index and refuses sparse data, and then through Locate. Locate checks that every
 * element lies inside its buffer view and buffer before it hands back a base pointer and a stride.
 * Each failed check throws CGltfRefusal through Refuse, so a Primitive is returned only once its
 * counts, indices, coordinates and index total all hold.
 */
#include "CGltfPrimitiveReader.h"

#include "CFixedPoint.h"
#include "CGltfIdentity.h"
#include "CGltfRefusal.h"
#include "CText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// True for the point and line modes; triangles, and any other mode, give false.
bool CGltfPrimitiveReader::LooseEdgesOrPoints(int mode)
{
    return mode == TINYGLTF_MODE_POINTS || mode == TINYGLTF_MODE_LINE || mode == TINYGLTF_MODE_LINE_LOOP ||
           mode == TINYGLTF_MODE_LINE_STRIP;
}

CGltfPrimitiveReader::Primitive CGltfPrimitiveReader::Read(const tinygltf::Primitive& p, const std::string& what,
                                                           int mode) const
{
    Primitive out;
    // Gives the attribute's accessor index by name, or -1 when the primitive lacks it, so the
    // optional U/V and id sets can be tested with >= 0.
    auto attribute = [&p](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int position = attribute("POSITION");
    if (position < 0)
        CGltfRefusal::Refuse(what + " has no positions");
    out.xyz = Floats(position, 3, what);
    const std::size_t n = out.Count();
    // Positions are turned right after reading, so the range check below and every caller see Y-up
    // positions; a file point (1, 2, 3) becomes (1, 3, -2).
    if (m_ZUp)
        for (std::size_t i = 0; i < n; ++i) {
            const std::array<float, 3> turned =
                CGltfTransform::FromZUp(out.xyz[i * 3], out.xyz[i * 3 + 1], out.xyz[i * 3 + 2]);
            std::copy(turned.begin(), turned.end(), out.xyz.begin() + static_cast<std::ptrdiff_t>(i * 3));
        }
    if (attribute("TEXCOORD_0") >= 0)
        out.uv = Floats(attribute("TEXCOORD_0"), 2, what);
    if (attribute("TEXCOORD_1") >= 0)
        out.ids = Floats(attribute("TEXCOORD_1"), 2, what);
    // Each U/V or id set that is present must hold two floats per position; an empty set means the
    // attribute is absent and passes.
    if ((!out.uv.empty() && out.uv.size() != n * 2) || (!out.ids.empty() && out.ids.size() != n * 2))
        CGltfRefusal::Refuse(what + ": its attributes differ in count (a broken file)");
    if (p.indices >= 0) {
        out.indices = Indices(p.indices, what);
    } else {
        // Without an index accessor the vertices are used in order: n = 5 gives 0, 1, 2, 3, 4.
        out.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.indices[i] = static_cast<std::uint32_t>(i);
    }
    // Indices are checked before the coordinate loop below, which reads xyz at i * 3 and would
    // otherwise step past the array.
    for (std::uint32_t i : out.indices)
        if (i >= n)
            CGltfRefusal::Refuse(what + ": an index points past its vertices (a broken file)");
    // Every position used, before anything converts it to the files'
    // fixed point (which would clamp it).
    for (std::uint32_t i : out.indices) {
        const float* at = &out.xyz[static_cast<std::size_t>(i) * 3];
        if (CFixedPoint::Holds(at[0]) && CFixedPoint::Holds(at[1]) && CFixedPoint::Holds(at[2]))
            continue;
        // NaN or infinity gets the broken-file message; a finite value outside the fixed-point
        // range gets the move-it-back message.
        const bool numbers = std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2]);
        CGltfRefusal::Refuse(what +
                             CText::Format(" has a vertex at (%g, %g, %g), ", static_cast<double>(at[0]),
                                           static_cast<double>(at[1]), static_cast<double>(at[2])) +
                             (numbers ? "outside the range of the game's coordinates (-32768 to 32768): move it back "
                                        "inside"
                                      : "which is not a position (a broken file)"));
    }
    // Every mode other than triangles is counted in pairs, so 7 indices are refused either way (7
    // % 3 = 1, 7 % 2 = 1), while 6 pass both.
    const std::size_t per = mode == TINYGLTF_MODE_TRIANGLES ? 3 : 2;
    if (out.indices.size() % per != 0)
        CGltfRefusal::Refuse(what + ": its index count does not make whole " + (per == 3 ? "triangles" : "segments"));
    // A material index past the model's list is not refused; the name then stays empty.
    if (p.material >= 0 && static_cast<std::size_t>(p.material) < m_M.materials.size())
        out.material = CGltfIdentity::WithoutBlenderSuffix(m_M.materials[static_cast<std::size_t>(p.material)].name);
    return out;
}

std::vector<float> CGltfPrimitiveReader::Floats(int index, int components, const std::string& what) const
{
    const tinygltf::Accessor& a = AccessorAt(index, what);
    // Only plain 32-bit floats are copied; byte or short components and normalized accessors are
    // refused.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.normalized)
        CGltfRefusal::Refuse(what +
                             " holds quantized data (not 32-bit floats), which the import cannot read: export from "
                             "Blender without quantization");
    // Any components value other than 3 asks for VEC2.
    const int want = components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
    if (a.type != want)
        CGltfRefusal::Refuse(what + " has the wrong type of values");
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    // The element size is components * 4 bytes, e.g. 12 for a float VEC3, and Locate also uses it
    // as the stride when the view gives none.
    Locate(a, static_cast<std::size_t>(components) * 4, what, base, stride);
    std::vector<float> out(a.count * static_cast<std::size_t>(components));
    // Elements are copied one at a time because a strided view may hold other data between them.
    for (std::size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(components)], base + i * stride,
                    static_cast<std::size_t>(components) * 4);
    return out;
}

std::vector<std::uint32_t> CGltfPrimitiveReader::Indices(int index, const std::string& what) const
{
    const tinygltf::Accessor& a = AccessorAt(index, what);
    if (a.type != TINYGLTF_TYPE_SCALAR)
        CGltfRefusal::Refuse(what + " has indices of the wrong type");
    // This is the byte width of one index, used both as Locate's element size and to pick the
    // decoding below.
    std::size_t size = 0;
    switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        size = 1;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        size = 2;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        size = 4;
        break;
    default:
        CGltfRefusal::Refuse(what + " has indices of the wrong type");
    }
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    Locate(a, size, what, base, stride);
    std::vector<std::uint32_t> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const std::uint8_t* p = base + i * stride;
        // Two-byte indices are assembled little-endian: bytes 0x34, 0x12 give 0x1234. Four-byte
        // ones are copied through memcpy, which needs no alignment.
        out[i] = size == 1   ? p[0]
                 : size == 2 ? static_cast<std::uint32_t>(p[0] | p[1] << 8)
                             : [&] {
                                   std::uint32_t v;
                                   std::memcpy(&v, p, 4);
                                   return v;
                               }();
    }
    return out;
}

const tinygltf::Accessor& CGltfPrimitiveReader::AccessorAt(int index, const std::string& what) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_M.accessors.size())
        CGltfRefusal::Refuse(what + " points to data that is not in the file");
    const tinygltf::Accessor& a = m_M.accessors[static_cast<std::size_t>(index)];
    // Sparse accessors are refused here, before any caller reads through Locate, which handles
    // only a plain buffer view.
    if (a.sparse.isSparse)
        CGltfRefusal::Refuse(what + " holds sparse data, which the import cannot read: export from Blender without "
                                    "shape keys and without sparse accessors");
    return a;
}

void CGltfPrimitiveReader::Locate(const tinygltf::Accessor& a, std::size_t element, const std::string& what,
                                  const std::uint8_t*& base, std::size_t& stride) const
{
    // The view and buffer indices come straight from the file, so both are range-checked before
    // use.
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_M.bufferViews.size())
        CGltfRefusal::Refuse(what + " points to data that is not in the file");
    const tinygltf::BufferView& v = m_M.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_M.buffers.size())
        CGltfRefusal::Refuse(what + " points to data that is not in the file");
    const std::vector<unsigned char>& data = m_M.buffers[static_cast<std::size_t>(v.buffer)].data;
    // A byteStride of 0 means tightly packed, so the stride falls back to the element size.
    stride = v.byteStride ? v.byteStride : element;
    // The tests are ordered to avoid unsigned overflow: byteLength is compared with data.size() -
    // byteOffset only once byteOffset <= data.size() holds.
    if (stride < element || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
        a.byteOffset > v.byteLength)
        CGltfRefusal::Refuse(what + " lies outside the file's data (a broken or cut file)");
    const std::size_t room = v.byteLength - a.byteOffset;
    // The last element must end inside the view. With room 100, element 12 and stride 16, (100 -
    // 12) / 16 = 5 allows a count of up to 6, and the last element then spans bytes 80 to 91.
    // Dividing instead of multiplying count by stride means a huge count cannot overflow.
    if (a.count > 0 && (room < element || (a.count - 1) > (room - element) / stride))
        CGltfRefusal::Refuse(what + " lies outside the file's data (a broken or cut file)");
    // This points at the accessor's first element; callers step by stride from here.
    base = data.data() + v.byteOffset + a.byteOffset;
}
