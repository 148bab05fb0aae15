/*
 * Builds model file bytes for tests. Placing fills a 40-value block, and Write emits the header,
 * every block, every sub-model with its vertices and polygons, then the texture names. Bytes wraps
 * Write in a fresh writer. Counts left negative are written as the size of the matching list, so a
 * test can also write a count that disagrees with the data. AddPlacing instead adds a 40-value
 * CM3dInfo block to a CM3d model, indexing by CM3dInfo's constants.
 */
#include "CModelBytes.h"

#include "CM3d.h"
#include "CM3dInfo.h"

#include <cstring>
#include <memory>

CModelBytes::Block CModelBytes::Placing(int parent, int first, int count, int x, int y, int z, int damage)
{
    Block b;
    b.values.assign(40, 0);
    b.values[1] = parent;
    b.values[2] = damage;
    // The position is stored as x, z, y at indices 28, 30 and 32, the same x, z, y order in which
    // vertex coordinates are written below.
    b.values[28] = x;
    b.values[30] = z;
    b.values[32] = y;
    b.values[37] = count;
    b.values[39] = first;
    return b;
}

namespace {
void Name12(CByteWriter& out, const std::string& s)
{
    char name[12] = {0};
    // Names longer than 12 bytes are cut to 12 with no terminator; shorter ones are zero-padded.
    std::memcpy(name, s.data(), s.size() < 12 ? s.size() : 12);
    out.WriteBytes(name, 12);
}
} // namespace

void CModelBytes::Write(CByteWriter& out) const
{
    out.WriteBytes(magic, 4);
    out.WriteS32(unk4);
    out.WriteS32(unk2);
    out.WriteU16(blockCount < 0 ? static_cast<int>(blocks.size()) : blockCount);
    out.WriteU16(subCount < 0 ? static_cast<int>(subs.size()) : subCount);
    out.WriteS32(textureCount < 0 ? static_cast<int>(textures.size()) : textureCount);
    out.WriteS32(word20);
    out.WriteS32(word24);
    out.WriteS32(offsetToNext);
    for (const Block& b : blocks) {
        // A zero length means the computed one: two bytes per value plus two for the length word
        // itself, e.g. 40 values give 82.
        out.WriteU16(b.length ? b.length : static_cast<int>(b.values.size() + 1) * 2);
        for (int v : b.values)
            out.WriteU16(v);
    }
    for (const Sub& s : subs) {
        Name12(out, s.name);
        out.WriteU16(s.size);
        out.WriteU16(s.sizeHi);
        out.WriteU16(s.nv < 0 ? static_cast<int>(s.verts.size()) : s.nv);
        out.WriteU16(s.np < 0 ? static_cast<int>(s.polys.size()) : s.np);
        for (std::uint16_t h : s.header)
            out.WriteU16(h);
        for (const Vertex& v : s.verts) {
            out.WriteS32(v.x);
            out.WriteS32(v.z);
            out.WriteS32(v.y);
            out.WriteU16(v.u);
            out.WriteByte(v.a);
            out.WriteByte(v.b);
            out.WriteU16(v.v);
            for (std::uint16_t w : v.unks)
                out.WriteU16(w);
        }
        for (const Polygon& p : s.polys) {
            out.WriteU16(p.lead);
            out.WriteU16(p.p1);
            out.WriteU16(p.p2);
            out.WriteU16(p.p3);
            out.WriteU16(p.tex);
            out.WriteByte(p.g1);
            out.WriteByte(p.b1);
            out.WriteByte(p.r1);
            out.WriteByte(p.f1);
            out.WriteBytes(p.c2, 4);
            out.WriteBytes(p.c3, 4);
            out.WriteU16(p.unk5);
        }
    }
    for (const std::string& t : textures)
        Name12(out, t);
}

std::vector<std::uint8_t> CModelBytes::Bytes() const
{
    CByteWriter out;
    Write(out);
    return out.Data();
}

void CModelBytes::AddPlacing(CM3d* model, int first, int count, int x, int y, int z)
{
    auto b = std::make_unique<CM3dInfo>(model);
    b->m_Values.assign(40, 0);
    b->m_Values[CM3dInfo::kX] = x;
    b->m_Values[CM3dInfo::kY] = y;
    b->m_Values[CM3dInfo::kZ] = z;
    b->m_Values[CM3dInfo::kPlacedCount] = count;
    b->m_Values[CM3dInfo::kFirstPlaced] = first;
    // The block is moved into the model's list, which then owns it.
    model->m_Blocks.Add(std::move(b));
}
