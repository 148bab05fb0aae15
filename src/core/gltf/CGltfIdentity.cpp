/*
 * Computes the identity values that the glTF export and import share: text digests of sub-objects
 * and point lists, removal of Blender's name suffix, and the layout a keep line is written in.
 * Digest hashes bytes with FNV-1a, and both digest functions feed it raw bytes built with Put.
 * LayOutLine mirrors how Blender merges lines, so the import can match vertices by position.
 */
#include "CGltfIdentity.h"

#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CVector.h"
#include "CVertex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

std::string CGltfIdentity::Digest(const std::uint8_t* data, std::size_t size)
{
    // These are the FNV-1a 64-bit offset basis and prime. The byte count is appended to the text,
    // so equal hashes of inputs of different lengths still read differently.
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ULL;
    }
    char text[64];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx:%llu", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(size));
    return text;
}

namespace {
// Appends the value's bytes as stored in memory, so digests depend on the machine's byte order and
// type sizes.
template <class T> void Put(std::vector<std::uint8_t>& bytes, T v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}
} // namespace

std::string CGltfIdentity::SubObjectDigest(const CM3dSubObject& sub)
{
    std::vector<std::uint8_t> bytes;
    const int nv = sub.m_Vertices.GetCount(), np = sub.m_Polygons.GetCount();
    bytes.reserve(static_cast<std::size_t>(nv) * 20 + static_cast<std::size_t>(np) * 6 + 8);
    // Each count comes before its records, so the same bytes split differently between vertices
    // and polygons give a different digest.
    Put(bytes, nv);
    for (int i = 0; i < nv; ++i) {
        const CVertex* v = sub.m_Vertices.At<CVertex>(i);
        // Positions are narrowed to float first, so changes below float precision leave the digest
        // unchanged.
        Put(bytes, static_cast<float>(v->m_X));
        Put(bytes, static_cast<float>(v->m_Y));
        Put(bytes, static_cast<float>(v->m_Z));
        Put(bytes, v->m_U);
        Put(bytes, v->m_V);
    }
    Put(bytes, np);
    for (int i = 0; i < np; ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        Put(bytes, p->m_P1);
        Put(bytes, p->m_P2);
        Put(bytes, p->m_P3);
    }
    return Digest(bytes);
}

std::string CGltfIdentity::PointsDigest(const CVector& points)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(points.GetCount()) * 12);
    for (int i = 0; i < points.GetCount(); ++i) {
        const CVertex* v = points.At<CVertex>(i);
        Put(bytes, static_cast<float>(v->m_X));
        Put(bytes, static_cast<float>(v->m_Y));
        Put(bytes, static_cast<float>(v->m_Z));
    }
    return Digest(bytes);
}

std::string CGltfIdentity::WithoutBlenderSuffix(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // Only a last dot followed by exactly three digits is cut: "Rock.001" gives "Rock", while
    // "Rock.01", "Rock.0012" and "Rock.a01" come back whole.
    if (dot == std::string::npos || dot + 4 != name.size())
        return name;
    for (std::size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return name;
    return name.substr(0, dot);
}

CGltfIdentity::LineLayout CGltfIdentity::LayOutLine(const std::vector<Point>& points,
                                                    const std::vector<std::pair<int, int>>& segments)
{
    LineLayout layout;
    layout.pointVertex.assign(points.size(), -1);
    // Distinct positions of the points a segment uses, in Blender's order
    // (lexicographic on the float values; 0 and -0 are one position).
    auto less = [](const Point& a, const Point& b) {
        // Only < is used, so 0 and -0 compare equal, and the first of them met is the one kept.
        for (int k = 0; k < 3; ++k) {
            if (a[static_cast<std::size_t>(k)] < b[static_cast<std::size_t>(k)])
                return true;
            if (b[static_cast<std::size_t>(k)] < a[static_cast<std::size_t>(k)])
                return false;
        }
        return false;
    };
    // Each used position is inserted once; the int values are placeholders filled in sorted order
    // below.
    std::map<Point, int, decltype(less)> index(less);
    for (const auto& s : segments) {
        index.emplace(points[static_cast<std::size_t>(s.first)], 0);
        index.emplace(points[static_cast<std::size_t>(s.second)], 0);
    }
    int n = 0;
    for (auto& entry : index) {
        entry.second = n++;
        layout.vertices.push_back(entry.first);
    }
    // Points that no segment uses keep -1 in pointVertex.
    for (const auto& s : segments) {
        layout.pointVertex[static_cast<std::size_t>(s.first)] = index[points[static_cast<std::size_t>(s.first)]];
        layout.pointVertex[static_cast<std::size_t>(s.second)] = index[points[static_cast<std::size_t>(s.second)]];
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    // Segments are deduplicated regardless of direction, and self segments are dropped. For points
    // P, Q, Q, P with strip segments, (0,1) is kept, (1,2) becomes a self segment and is dropped,
    // and (2,3) repeats (0,1) and is dropped.
    for (const auto& s : segments) {
        const auto a = static_cast<std::uint32_t>(layout.pointVertex[static_cast<std::size_t>(s.first)]);
        const auto b = static_cast<std::uint32_t>(layout.pointVertex[static_cast<std::size_t>(s.second)]);
        if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second)
            continue;
        layout.segments.emplace_back(a, b);
    }
    // A position only a segment to itself uses has no edge in Blender and
    // is dropped there: leave it out.
    std::vector<int> renumber(layout.vertices.size(), -1);
    // renumber marks the vertices still used by a kept segment. Unmarked ones stay -1, and points
    // that mapped to them get -1 in pointVertex below.
    for (const auto& s : layout.segments)
        renumber[s.first] = renumber[s.second] = 0;
    std::vector<Point> kept;
    for (std::size_t v = 0; v < renumber.size(); ++v)
        if (renumber[v] == 0) {
            renumber[v] = static_cast<int>(kept.size());
            kept.push_back(layout.vertices[v]);
        }
    layout.vertices.swap(kept);
    for (auto& s : layout.segments)
        s = {static_cast<std::uint32_t>(renumber[s.first]), static_cast<std::uint32_t>(renumber[s.second])};
    std::transform(layout.pointVertex.begin(), layout.pointVertex.end(), layout.pointVertex.begin(),
                   [&renumber](int v) { return v < 0 ? v : renumber[static_cast<std::size_t>(v)]; });
    return layout;
}

std::vector<std::pair<int, int>> CGltfIdentity::StripSegments(int count)
{
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i + 1 < count; ++i)
        segments.emplace_back(i, i + 1);
    return segments;
}
