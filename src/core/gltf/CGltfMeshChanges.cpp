/*
 * Compares one sub-object's glTF mesh with the stored sub-object and records the differences
 * without writing to the model. Add reads the triangle primitives and sorts their used vertices by
 * the id each carries in TEXCOORD_1. It gives each glTF vertex a game vertex number in gameIndex:
 * the stored vertex it names (possibly moved), a new copy at another position, or a new vertex for
 * a corner with no id. Faces then keys the glTF triangles by their game corners and matches them
 * against the stored polygons to find polygons removed and added. Moves and U/V changes go to the
 * plan's vertex list, added and removed items to a SubChange, and counts and notes to the summary;
 * a mesh that cannot be read this way is refused through CGltfRefusal.
 */
#include "CGltfMeshChanges.h"

#include "CGltfExport.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfImportSummary.h"
#include "CGltfPlan.h"
#include "CGltfRefusal.h"
#include "CGltfRounding.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CText.h"
#include "CVertex.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

using Float3 = std::array<float, 3>;
using Float2 = std::array<float, 2>;

// Copies the listed fields one by one; Add uses it to give a new vertex the other fields of a
// stored one, then sets its own position and U/V.
void CopyVertex(const CVertex& from, CVertex& to)
{
    to.m_UnksA = from.m_UnksA;
    to.m_UnksB = from.m_UnksB;
    std::memcpy(to.m_Unks, from.m_Unks, sizeof to.m_Unks);
    to.m_U = from.m_U;
    to.m_V = from.m_V;
    to.m_X = from.m_X;
    to.m_Y = from.m_Y;
    to.m_Z = from.m_Z;
}

// Gives a new polygon the colours, texture, surface type and other fields of a stored one; Faces
// then sets its three corners.
void CopyPolygon(const CPolygon& from, CPolygon& to)
{
    to.m_P1 = from.m_P1;
    to.m_P2 = from.m_P2;
    to.m_P3 = from.m_P3;
    std::memcpy(to.m_Col1, from.m_Col1, sizeof to.m_Col1);
    std::memcpy(to.m_Col2, from.m_Col2, sizeof to.m_Col2);
    std::memcpy(to.m_Col3, from.m_Col3, sizeof to.m_Col3);
    to.m_Unk5 = from.m_Unk5;
    to.m_Lead = from.m_Lead;
    to.m_Texture = from.m_Texture;
    to.m_SurfaceType = from.m_SurfaceType;
}

// The materials of a sub-object's polygons as the export names them:
// without the texture archives the import cannot tell which of a texture's
// name and the colour's name ("R%dG%dB%d") the export gave, so both. Each
// distinct pair once, in the order of the polygons that first use it.
struct Materials {
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<int> firstPolygon; // of each pair
    std::vector<int> ofPolygon;    // each polygon's pair

    explicit Materials(const CM3dSubObject& sub)
    {
        const CM3d* model = sub.m_Model;
        const int textureCount = model ? model->GetTextureCount() : 0;
        int current = -1; // an index past the table keeps the texture before
        std::map<std::pair<int, std::uint32_t>, int> pairOf;
        ofPolygon.reserve(static_cast<std::size_t>(sub.m_Polygons.GetCount()));
        for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
            const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
            // A texture index at or past the model's texture count does not change the texture, so
            // such a polygon takes the texture of the polygon before it. Before any valid index
            // the texture stays -1, which gives an empty texture name.
            if (p->m_Texture < textureCount)
                current = p->m_Texture;
            // Packs the first colour into one 24-bit value, e.g. (255, 128, 0) gives 0xFF8000, so
            // a pair is keyed by (texture, colour).
            const std::uint32_t rgb = static_cast<std::uint32_t>(p->m_Col1[0]) << 16 |
                                      static_cast<std::uint32_t>(p->m_Col1[1]) << 8 | p->m_Col1[2];
            // emplace keeps the index given when a pair is first seen; added is false for a pair
            // seen before, so names gets each pair once.
            auto [it, added] = pairOf.emplace(std::make_pair(current, rgb), static_cast<int>(names.size()));
            if (added) {
                names.emplace_back(CGltfExport::NameText(current >= 0 ? model->GetTextureName(current) : ""),
                                   CText::Format("R%dG%dB%d", p->m_Col1[0], p->m_Col1[1], p->m_Col1[2]));
                firstPolygon.push_back(i);
            }
            ofPolygon.push_back(it->second);
        }
    }
    // Whether pair k is named material.
    bool Is(int k, const std::string& material) const
    {
        const auto& n = names[static_cast<std::size_t>(k)];
        // The texture name is compared without case, the colour name exactly.
        return CText::EqualsNoCase(n.first, material) || n.second == material;
    }
};

using Key3 = std::array<int, 3>;
// Orders the three corners, so one triangle gives the same key whichever corner it starts at and
// whichever way it turns.
Key3 Sorted(int a, int b, int c)
{
    Key3 k = {a, b, c};
    std::sort(k.begin(), k.end());
    return k;
}
// The corners (each below 65536) as one number.
std::uint64_t Pack(const Key3& k)
{
    // Example: corners (1, 2, 3) give 1<<32 | 2<<16 | 3, and with each below 65536 the three
    // fields cannot overlap.
    return static_cast<std::uint64_t>(k[0]) << 32 | static_cast<std::uint64_t>(k[1]) << 16 |
           static_cast<std::uint64_t>(k[2]);
}

// A corner of a primitive: its vertex there.
struct Corner {
    std::size_t prim;
    std::uint32_t vertex;
};

} // namespace

CGltfMeshChanges::CGltfMeshChanges(const tinygltf::Model& m, bool zUp, CGltfPlan& plan, CGltfImportSummary& summary)
    : m_M(m), m_ZUp(zUp), m_Plan(plan), m_S(summary)
{
}

void CGltfMeshChanges::Add(const CGltfTrackIndex::SubInfo& info)
{
    CM3dSubObject& sub = *info.sub;
    const tinygltf::Mesh& mesh = m_M.meshes[static_cast<std::size_t>(info.mesh)];
    // A mesh whose identity record names another key carries ids into another sub-object's
    // vertices and is refused; a mesh without that record, or without a key in it, goes on.
    if (const tinygltf::Value* id = CGltfExtras::Identity(mesh.extras)) {
        int key = -1;
        if (CGltfExtras::IntField(id, "key", key) && key != info.key)
            CGltfRefusal::Refuse("the mesh of " + info.label + " carries the ids of another object");
    }
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    std::vector<Primitive> prims;
    for (const tinygltf::Primitive& p : mesh.primitives) {
        const int mode = CGltfPrimitiveReader::ModeOf(p);
        if (CGltfPrimitiveReader::LooseEdgesOrPoints(mode)) {
            // Edges left by a deleted face, or loose points: nothing the
            // game's models hold.
            if (mode != TINYGLTF_MODE_POINTS)
                m_S.notImported.push_back("loose edges of " + info.label);
            continue;
        }
        // Strips and fans are refused rather than unrolled, so every primitive kept below is a
        // list of triangles.
        if (mode != TINYGLTF_MODE_TRIANGLES)
            CGltfRefusal::Refuse(info.label +
                                 " has faces that are not plain triangles (strips or fans): export it from "
                                 "Blender, which writes triangles");
        prims.push_back(reader.Read(p, info.label, mode));
        // Each kept primitive needs ids, as a vertex without one could only be read as a new
        // vertex.
        if (prims.back().ids.empty())
            CGltfRefusal::Refuse(info.label +
                                 " has no vertex ids (TEXCOORD_1): export from Blender with Include > Custom "
                                 "Properties and Mesh > UVs on, and keep both UV maps of the object");
    }
    const int stored = sub.m_Vertices.GetCount();
    // Only vertices below exported can be named by an id; vertices added here are numbered from
    // stored upward.
    const int exported = std::min<int>(stored, sub.m_VertexCount);

    // Copies of each vertex by id; corners without an id of this object.
    std::vector<std::pair<int, Corner>> byId; // sorted by id below
    std::vector<Corner> fresh;
    for (std::size_t pi = 0; pi < prims.size(); ++pi) {
        const Primitive& p = prims[pi];
        // Vertices that no triangle uses are left out: they neither match a stored vertex nor
        // become new ones.
        std::vector<char> used(p.Count(), 0);
        for (std::uint32_t i : p.indices)
            used[i] = 1;
        for (std::uint32_t v = 0; v < p.Count(); ++v) {
            if (!used[v])
                continue;
            const float a = p.ids[v * 2], b = p.ids[v * 2 + 1];
            const bool whole = a == std::floor(a) && b == std::floor(b);
            // Example: with key 5 and 40 exported vertices, (12, 5) is vertex 12. (12, 3) and (40,
            // 5) are refused. (12.5, 5), a negative index, or a second value below 2 makes the
            // corner a new vertex.
            if (whole && b == static_cast<float>(info.key) && a >= 0 && a < static_cast<float>(exported)) {
                byId.push_back({static_cast<int>(a), Corner{pi, v}});
            } else if (whole && b >= 2 && a >= 0) {
                CGltfRefusal::Refuse(info.label +
                                     CText::Format(" has a vertex with the id (%g, %g), which points nowhere in "
                                                   "it (vertices of another object joined to it?)",
                                                   static_cast<double>(a), static_cast<double>(b)));
            } else {
                fresh.push_back({pi, v});
            }
        }
    }

    auto position = [&prims](const Corner& c) {
        const float* p = &prims[c.prim].xyz[c.vertex * 3];
        return Float3{p[0], p[1], p[2]};
    };
    // A primitive without U/Vs gives (0, 1) to each of its corners.
    auto texture = [&prims](const Corner& c) {
        const Primitive& p = prims[c.prim];
        return p.uv.empty() ? Float2{0.f, 1.f} : Float2{p.uv[c.vertex * 2], p.uv[c.vertex * 2 + 1]};
    };

    // gameIndex maps each vertex of each primitive to a game vertex number; vertices no triangle
    // uses keep -1.
    std::vector<std::vector<int>> gameIndex(prims.size());
    for (std::size_t pi = 0; pi < prims.size(); ++pi)
        gameIndex[pi].assign(prims[pi].Count(), -1);
    Change change;
    change.sub = &sub;
    int next = stored;
    bool changed = false;
    // Builds a vertex from source's fields (or a default one) at the given position and rounds its
    // U/V against source's. It appends the vertex to the change and returns its number; numbers
    // run on from stored in the order vertices are made.
    auto addVertex = [&](const CVertex* source, const Float3& at, const Float2& uv) {
        auto v = std::make_unique<CVertex>();
        if (source)
            CopyVertex(*source, *v);
        v->m_X = at[0];
        v->m_Y = at[1];
        v->m_Z = at[2];
        v->m_U = CGltfRounding::TextureValue(source ? source->m_U : 0, uv[0], info.label);
        v->m_V = CGltfRounding::TextureValue(source ? source->m_V : 0, uv[1], info.label);
        change.addedVertices.push_back(std::move(v));
        ++m_S.verticesAdded;
        changed = true;
        return next++;
    };

    // The stable sort keeps each id's copies in primitive and vertex order, so the first copy
    // below is the first in the glTF.
    std::stable_sort(byId.begin(), byId.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Corner> copies;
    for (std::size_t from = 0; from < byId.size();) {
        const int index = byId[from].first;
        copies.clear();
        for (; from < byId.size() && byId[from].first == index; ++from)
            copies.push_back(byId[from].second);
        CVertex* v = sub.m_Vertices.At<CVertex>(index);
        // The stored position as the export rounded it, so a copy the user did not move compares
        // equal bit for bit.
        const Float3 was = {CGltfRounding::Exported(v->m_X), CGltfRounding::Exported(v->m_Y),
                            CGltfRounding::Exported(v->m_Z)};
        // The copies at one position; the one at the stored position (else
        // the first) is the vertex, the others are new ones (an extrusion
        // copies the id).
        std::vector<Float3> places;
        for (const Corner& c : copies)
            if (std::find(places.begin(), places.end(), position(c)) == places.end())
                places.push_back(position(c));
        // Example: copies at the stored position P and at Q keep P as the vertex and make a new
        // vertex at Q. Copies at R and S, neither stored, move the vertex to R and make S new.
        Float3 home = places.front();
        if (std::find(places.begin(), places.end(), was) != places.end())
            home = was;
        std::map<Float3, int> others;
        // u and w start at the stored U/V. The first copy at home whose U/V rounds to something
        // else sets them, and no later copy is looked at after that.
        int u = v->m_U, w = v->m_V;
        for (const Corner& c : copies) {
            const Float3 at = position(c);
            if (at == home) {
                gameIndex[c.prim][c.vertex] = index;
                const Float2 uv = texture(c);
                if (u == v->m_U && w == v->m_V) {
                    u = CGltfRounding::TextureValue(v->m_U, uv[0], info.label);
                    w = CGltfRounding::TextureValue(v->m_V, uv[1], info.label);
                }
                continue;
            }
            // Copies sharing a position other than home share one new vertex, which takes the U/V
            // of the first of them.
            auto it = others.find(at);
            if (it == others.end())
                it = others.emplace(at, addVertex(v, at, texture(c))).first;
            gameIndex[c.prim][c.vertex] = it->second;
        }
        // Coordinate gives the value to store on each axis from the stored value and home; the
        // vertex counts as moved only if one of the three differs.
        const double x = CGltfRounding::Coordinate(v->m_X, home[0]), y = CGltfRounding::Coordinate(v->m_Y, home[1]),
                     z = CGltfRounding::Coordinate(v->m_Z, home[2]);
        const bool moved = x != v->m_X || y != v->m_Y || z != v->m_Z;
        const bool textured = u != v->m_U || w != v->m_V;
        if (moved || textured) {
            // The stored vertex is not written here; the plan holds its pointer with the new
            // position and U/V.
            m_Plan.vertices.push_back({v, x, y, z, u, w});
            m_S.verticesMoved += moved;
            m_S.uvsChanged += textured;
            changed = true;
        }
    }
    // New vertices: one per position and U/V.
    std::map<std::pair<Float3, Float2>, int> made;
    // New vertices take their other fields from the first stored vertex, with U/V set to 0 before
    // rounding; a sub-object with no vertices gives a default vertex.
    const CVertex* model = stored > 0 ? sub.m_Vertices.At<CVertex>(0) : nullptr;
    for (const Corner& c : fresh) {
        const auto key = std::make_pair(position(c), texture(c));
        auto it = made.find(key);
        if (it == made.end()) {
            CVertex base;
            if (model)
                CopyVertex(*model, base);
            base.m_U = base.m_V = 0;
            // Corners with the same position and U/V share one vertex; another U/V at the same
            // position makes another vertex.
            it = made.emplace(key, addVertex(&base, key.first, key.second)).first;
        }
        gameIndex[c.prim][c.vertex] = it->second;
    }
    // Added vertices are numbered up to next - 1 and polygon corners are stored in 16 bits, which
    // sets this limit.
    if (next > 65535)
        CGltfRefusal::Refuse(info.label +
                             CText::Format(" would have %d vertices; a sub-object holds at most 65535", next));

    changed |= Faces(info, prims, gameIndex, change);
    if (changed)
        m_S.objectsChanged.push_back(info.label);
    // With change checking on, a changed object whose present digest differs from the one recorded
    // at export is also named in changedSince.
    if (changed && m_CheckSince &&
        CGltfExtras::TextField(CGltfExtras::Identity(mesh.extras), "digest") != CGltfIdentity::SubObjectDigest(sub))
        m_S.changedSince.push_back(info.label);
    // Moves and new U/Vs are already in m_Plan.vertices, so a change that adds and removes nothing
    // is not queued.
    if (!change.removed.empty() || !change.addedPolygons.empty() || !change.addedVertices.empty())
        m_Plan.subs.push_back(std::move(change));
}

// Faces kept, removed and added. A polygon Blender cannot carry (a corner
// outside the vertices, two corners at one position, or the same corners as
// another polygon) is kept whatever the glTF says.
bool CGltfMeshChanges::Faces(const CGltfTrackIndex::SubInfo& info, const std::vector<Primitive>& prims,
                             const std::vector<std::vector<int>>& gameIndex, Change& change)
{
    const CM3dSubObject& sub = *info.sub;
    const int stored = sub.m_Vertices.GetCount();
    const int exported = std::min<int>(stored, sub.m_VertexCount);
    // The triangles of the glTF by their corners: how many, and a list
    // through them in order (to tell a face turned over or given another
    // material by the triangle that stands for it).
    struct Seen {
        int count = 0;
        std::size_t first = SIZE_MAX, last = SIZE_MAX;
    };
    std::unordered_map<std::uint64_t, Seen> count;
    struct Triangle {
        int a, b, c;
        std::size_t prim;
    };
    std::vector<Triangle> triangles;
    std::vector<std::size_t> nextWith;
    for (std::size_t pi = 0; pi < prims.size(); ++pi) {
        const std::vector<std::uint32_t>& ix = prims[pi].indices;
        for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
            const int a = gameIndex[pi][ix[t]], b = gameIndex[pi][ix[t + 1]], c = gameIndex[pi][ix[t + 2]];
            // A triangle with two corners on one game vertex stands for no face and is dropped.
            if (a == b || b == c || a == c)
                continue;
            // Appends the triangle to the list for its corners: first is the head, last the tail,
            // and nextWith links each triangle to the next one with the same corners.
            Seen& seen = count[Pack(Sorted(a, b, c))];
            ++seen.count;
            if (seen.last == SIZE_MAX)
                seen.first = triangles.size();
            else
                nextWith[seen.last] = triangles.size();
            seen.last = triangles.size();
            triangles.push_back({a, b, c, pi});
            nextWith.push_back(SIZE_MAX);
        }
    }
    // A key that more than one stored polygon uses marks those polygons as not carried.
    std::unordered_map<std::uint64_t, int> polygonsWith;
    const int np = sub.m_Polygons.GetCount();
    polygonsWith.reserve(static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        ++polygonsWith[Pack(Sorted(p->m_P1, p->m_P2, p->m_P3))];
    }
    auto at = [&sub](int i) {
        const CVertex* v = sub.m_Vertices.At<CVertex>(i);
        return Float3{CGltfRounding::Exported(v->m_X), CGltfRounding::Exported(v->m_Y),
                      CGltfRounding::Exported(v->m_Z)};
    };
    std::unique_ptr<Materials> materials;
    // Per pair of materials and primitive: 1 the same, 0 another.
    std::map<std::pair<int, std::size_t>, bool> sameMaterial;
    int flipped = 0, recoloured = 0;
    for (int i = 0; i < np; ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        const Key3 key = Sorted(p->m_P1, p->m_P2, p->m_P3);
        auto it = count.find(Pack(key));
        // Each stored polygon uses up one triangle with its corners, whether it is carried or not,
        // so two polygons with the same corners need two triangles.
        const bool there = it != count.end() && it->second.count > 0;
        if (there)
            --it->second.count;
        // Example: a polygon with corners 3, 3, 7, with two corners at one exported position, or
        // with a corner at or past exported is kept even when no triangle stands for it.
        const bool carried = key[2] < exported && key[0] != key[1] && key[1] != key[2] && at(key[0]) != at(key[1]) &&
                             at(key[1]) != at(key[2]) && at(key[0]) != at(key[2]) && polygonsWith[Pack(key)] == 1;
        // Only a carried polygon with no triangle left for it is removed.
        if (!there && carried)
            change.removed.push_back(i);
        if (!there || !carried)
            continue;
        const Triangle& t = triangles[it->second.first];
        // Moves the head on, so each polygon with these corners is compared against a different
        // triangle, in glTF order.
        it->second.first = nextWith[it->second.first];
        // The same turn: (a, b, c) is (p1, p2, p3) started at another corner.
        const int p1 = p->m_P1, p2 = p->m_P2, p3 = p->m_P3;
        // Example: polygon (4, 5, 6) against triangle (5, 6, 4) turns the same way; against (4, 6,
        // 5) it counts as flipped.
        flipped += !((t.a == p1 && t.b == p2 && t.c == p3) || (t.a == p2 && t.b == p3 && t.c == p1) ||
                     (t.a == p3 && t.b == p1 && t.c == p2));
        // Materials is built once, and only when a polygon is matched or a triangle is added.
        if (!materials)
            materials = std::make_unique<Materials>(sub);
        const int pair = materials->ofPolygon[static_cast<std::size_t>(i)];
        // Results are cached per material pair and primitive, because every triangle of a
        // primitive has that primitive's material.
        auto same = sameMaterial.find({pair, t.prim});
        if (same == sameMaterial.end())
            same =
                sameMaterial.emplace(std::make_pair(pair, t.prim), materials->Is(pair, prims[t.prim].material)).first;
        recoloured += !same->second;
    }
    // Flips and material changes are only reported as not imported; the stored polygons keep their
    // order of corners and their fields.
    if (flipped)
        m_S.notImported.push_back(
            CText::Format("%d face%s flipped in %s", flipped, flipped == 1 ? "" : "s", info.label.c_str()));
    if (recoloured)
        m_S.notImported.push_back(CText::Format("material changed on %s (%d face%s)", info.label.c_str(), recoloured,
                                                recoloured == 1 ? "" : "s"));
    // Triangles still counted become new polygons. For each set of corners, as many are added as
    // stay unmatched, taken from the start of the glTF order.
    for (const Triangle& t : triangles) {
        auto it = count.find(Pack(Sorted(t.a, t.b, t.c)));
        if (it->second.count <= 0)
            continue;
        --it->second.count;
        if (!materials)
            materials = std::make_unique<Materials>(sub);
        // The polygon fields of one of the same material (its texture's
        // name, else its colour's), else of the first polygon.
        const std::string& material = prims[t.prim].material;
        const std::vector<std::pair<std::string, std::string>>& names = materials->names;
        int like = -1;
        for (std::size_t k = 0; k < names.size() && like < 0; ++k)
            if (CText::EqualsNoCase(names[k].first, material))
                like = materials->firstPolygon[k];
        for (std::size_t k = 0; k < names.size() && like < 0; ++k)
            if (names[k].second == material)
                like = materials->firstPolygon[k];
        // With no match, the first stored polygon's fields are used; with no polygon at all, a
        // default polygon is used.
        if (like < 0 && np > 0)
            like = 0;
        auto polygon = std::make_unique<CPolygon>();
        if (like >= 0)
            CopyPolygon(*sub.m_Polygons.At<CPolygon>(like), *polygon);
        // The corners fit in 16 bits because Add refused more than 65535 vertices.
        polygon->m_P1 = static_cast<std::uint16_t>(t.a);
        polygon->m_P2 = static_cast<std::uint16_t>(t.b);
        polygon->m_P3 = static_cast<std::uint16_t>(t.c);
        change.addedPolygons.push_back(std::move(polygon));
    }
    // Counts the faces after the change, removed ones taken out and added ones put in, and refuses
    // more than 65535.
    const std::size_t total = static_cast<std::size_t>(np) - change.removed.size() + change.addedPolygons.size();
    if (total > 65535)
        CGltfRefusal::Refuse(info.label +
                             CText::Format(" would have %zu faces; a sub-object holds at most 65535", total));
    m_S.facesAdded += static_cast<int>(change.addedPolygons.size());
    m_S.facesRemoved += static_cast<int>(change.removed.size());
    return !change.removed.empty() || !change.addedPolygons.empty();
}
