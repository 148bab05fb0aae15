#pragma once

#include "CDisplayItem.h"
#include "CObjectPool.h"

#include <cstdint>
#include <string>

class CByteReader;
class CByteWriter;
class CVertex;

// A triangle: a model polygon or a keep-file triangle.
class CPolygon : public CDisplayItem {
public:
    CPolygon() : CDisplayItem(kPolygon) {}

    // The 24-byte model polygon record.
    void Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    std::string GetLabel() const;
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    // Tracks hold these by the hundred thousand: allocate them from a pool.
    static void* operator new(std::size_t n) { return CObjectPool<sizeof(CPolygon), alignof(CPolygon)>::Allocate(n); }
    static void operator delete(void* p, std::size_t n)
    {
        CObjectPool<sizeof(CPolygon), alignof(CPolygon)>::Free(p, n);
    }
    // Room for count more, made in a row (a reader that knows its count).
    static void Reserve(std::size_t count) { CObjectPool<sizeof(CPolygon), alignof(CPolygon)>::Reserve(count); }

    std::uint16_t m_P3 = 0;
    std::uint16_t m_P1 = 0;
    std::uint16_t m_P2 = 0;
    // red, green, blue, fourth byte
    std::uint8_t m_Col1[4] = {0, 0, 0, 0};
    std::uint8_t m_Col2[4] = {0, 0, 0, 0};
    std::uint8_t m_Col3[4] = {0, 0, 0, 0};
    std::uint16_t m_Unk5 = 0;
    std::uint16_t m_Lead = 0;
    std::uint16_t m_Texture = 0;

    // Keep-file triangles: surface type (the keep file finds the corner
    // points, CBfpKeep::GetTriangleCorners).
    std::uint16_t m_SurfaceType = 0;
};
