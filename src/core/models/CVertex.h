#pragma once

#include "CDisplayItem.h"
#include "CObjectPool.h"

#include <cstdint>
#include <string>

class CByteReader;
class CByteWriter;

// A point: a model vertex or a keep-file point. x and y span the ground
// plane, z is the height.
class CVertex : public CDisplayItem {
public:
    CVertex() : CDisplayItem(kVertex) {}
    CVertex(double x, double y, double z) : CDisplayItem(kVertex), m_Z(z), m_Y(y), m_X(x) {}

    // The 32-byte model vertex record.
    void Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    // "[index] x=.. y=.. z=.. U=.. V=.. (Unks= ...)"
    std::string GetLabel(int index) const;

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    // Tracks hold these by the hundred thousand: allocate them from a pool.
    static void* operator new(std::size_t n) { return CObjectPool<sizeof(CVertex), alignof(CVertex)>::Allocate(n); }
    static void operator delete(void* p, std::size_t n) { CObjectPool<sizeof(CVertex), alignof(CVertex)>::Free(p, n); }
    // Room for count more, made in a row (a reader that knows its count).
    static void Reserve(std::size_t count) { CObjectPool<sizeof(CVertex), alignof(CVertex)>::Reserve(count); }
    void OnClick() override { m_Selected = !m_Selected; }

    double DistanceTo(double x, double y, double z) const;

    // Smallest members first: a track holds hundreds of thousands of
    // points, and this order leaves no holes (64 bytes a point).
    std::uint8_t m_UnksA = 0;
    std::uint8_t m_UnksB = 0;
    bool m_Selected = false;
    std::uint16_t m_Unks[7] = {0, 0, 0, 0, 0, 0, 0};
    // Texture coordinates of model vertices (65535 = 1.0); boundary points of
    // a keep file keep their raw fixed x and y here.
    std::int32_t m_U = 0;
    std::int32_t m_V = 0;
    double m_Z = 0.0;
    double m_Y = 0.0;
    double m_X = 0.0;
};
