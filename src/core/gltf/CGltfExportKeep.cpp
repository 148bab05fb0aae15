/*
 * Writes the keep file's data into the glTF under the root node: a physical mesh of the keep's
 * points and triangles, one coloured line mesh per AI or pit lane line, and a boundary line mesh
 * built from the first wall. AddKeep creates the "Keep" node and its "AI Data" child only when the
 * first piece goes into them. It places each mesh on its own node with identity extras (kind, line
 * number, points digest) and adds to the builder's summary. AddLineMesh runs every line through
 * CGltfIdentity::LayOutLine, so the vertex order matches what the import expects back after
 * Blender merges and sorts positions.
 */
#include "CGltfExportDetail.h"

#include "CBfpKeep.h"
#include "CKeepLook.h"
#include "CPolygon.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

#include <map>
#include <utility>

namespace gltfexport {

namespace {

// A line mesh of points at height 0 (where the 3D view draws them), laid
// out as the import expects it back from Blender; -1 when nothing of it
// would reach Blender.
int AddLineMesh(CBuilder& b, const std::string& name, const std::vector<CGltfIdentity::Point>& points,
                const std::vector<std::pair<int, int>>& segments, int material, tinygltf::Value::Object identity)
{
    // Keeps distinct positions in sorted order and drops repeated and self segments. For points A,
    // B, A with segments (0,1), (1,2) this gives two vertices and one segment, since (B,A) repeats
    // (A,B).
    const CGltfIdentity::LineLayout layout = CGltfIdentity::LayOutLine(points, segments);
    // If every segment collapsed to one position, or none was given, no mesh is made, so the
    // caller makes no node either.
    if (layout.segments.empty())
        return -1;
    std::vector<float> xyz;
    xyz.reserve(layout.vertices.size() * 3);
    for (const CGltfIdentity::Point& p : layout.vertices)
        xyz.insert(xyz.end(), p.begin(), p.end());
    std::vector<std::uint32_t> indices;
    for (const auto& s : layout.segments)
        indices.insert(indices.end(), {s.first, s.second});
    // Written after the layout, so it counts merged positions, not the caller's points.
    identity["points"] = Int(static_cast<int>(layout.vertices.size()));
    tinygltf::Mesh mesh;
    mesh.name = CGltfExport::NameText(name);
    mesh.extras = Extras(std::move(identity));
    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.AddPositions(xyz);
    p.material = material;
    p.mode = TINYGLTF_MODE_LINE;
    p.indices = b.AddIndices(indices, xyz.size() / 3);
    mesh.primitives.push_back(std::move(p));
    b.Model().meshes.push_back(std::move(mesh));
    return static_cast<int>(b.Model().meshes.size()) - 1;
}

} // namespace

void AddKeep(CBuilder& b, const CBfpKeep& keep, int root)
{
    CGltfExport::Summary& summary = b.Summary();
    // The groups are made when something goes into them.
    int group = -1, lines = -1;
    // Each lambda makes its node on the first call and returns the cached index afterwards.
    // linesGroup goes through keepGroup, so asking for the lines group alone also creates the Keep
    // node above it.
    auto keepGroup = [&] {
        if (group < 0)
            group = b.AddNode("Keep", root, {{"group", Text("keep")}});
        return group;
    };
    auto linesGroup = [&] {
        if (lines < 0)
            lines = b.AddNode("AI Data", keepGroup(), {{"group", Text("lines")}});
        return lines;
    };
    auto place = [&](int parent, const std::string& name, int mesh, tinygltf::Value::Object identity) {
        const int node = b.AddNode(name, parent, std::move(identity));
        b.Model().nodes[static_cast<std::size_t>(node)].mesh = mesh;
    };

    // The physical mesh: one primitive per surface type.
    const int np = keep.m_Points.GetCount();
    // With no points the physical node is not made at all. With points but no valid triangles,
    // AddTriangleMesh still writes the points as a point primitive.
    if (np > 0) {
        std::vector<float> xyz;
        xyz.reserve(static_cast<std::size_t>(np) * 3);
        for (int i = 0; i < np; ++i) {
            const CVertex* p = keep.m_Points.At<CVertex>(i);
            xyz.push_back(static_cast<float>(p->m_X));
            xyz.push_back(static_cast<float>(p->m_Y));
            xyz.push_back(static_cast<float>(p->m_Z));
        }
        std::vector<Group> groups;
        std::map<int, int> materialOfType;
        const auto n = static_cast<unsigned>(np);
        for (int i = 0; i < keep.m_Triangles.GetCount(); ++i) {
            const CPolygon* t = keep.m_Triangles.At<CPolygon>(i);
            CVertex* corners[3];
            // A triangle is left out when its corners cannot be resolved or any corner index is
            // past the point list, so the index buffer never points outside xyz.
            if (!keep.GetTriangleCorners(*t, corners) || t->m_P1 >= n || t->m_P2 >= n || t->m_P3 >= n)
                continue;
            // There is one material per surface type, made the first time the type is met and
            // reused after that; surface type 5 gets a material named "type=5".
            auto it = materialOfType.find(t->m_SurfaceType);
            if (it == materialOfType.end()) {
                float rgb[3];
                CKeepLook::SurfaceColour(t->m_SurfaceType, rgb);
                const int material = b.ColourMaterial(CText::Format("type=%d", t->m_SurfaceType), rgb);
                it = materialOfType.emplace(t->m_SurfaceType, material).first;
            }
            std::vector<std::uint32_t>& into = groups[static_cast<std::size_t>(GroupOf(groups, it->second))].indices;
            into.push_back(t->m_P1);
            into.push_back(t->m_P2);
            into.push_back(t->m_P3);
            ++summary.physicalTriangles;
        }
        // The mesh's identity carries the physical key. The node's identity carries the digest of
        // all keep points, including those no triangle uses.
        place(keepGroup(), "Physical Data",
              AddTriangleMesh(b, "Physical Data", xyz, nullptr, CGltfIdentity::kPhysicalKey, groups,
                              {{"keep", Text("physical")}, {"key", Int(CGltfIdentity::kPhysicalKey)}}),
              {{"keep", Text("physical")}, {"digest", Text(CGltfIdentity::PointsDigest(keep.m_Points))}});
    }

    // The AI lines and the pit lane lines, up to a point that ends them.
    for (int pos = CBfpKeep::kLeftWall; pos <= CBfpKeep::kPitRightWall && pos < keep.m_Lines.GetCount(); ++pos) {
        // Only positions below both the pit right wall bound and the line count are visited. A
        // missing line, a line with fewer than two points, or one whose layout came out empty is
        // skipped.
        const CWall* line = keep.GetLine(pos);
        if (!line)
            continue;
        const std::vector<CGltfIdentity::Point> points = CGltfExport::LinePoints(*line);
        if (points.size() < 2)
            continue; // a line needs two points
        float rgb[3];
        CKeepLook::LineColour(pos, rgb);
        const std::string name = CBfpKeep::LineName(pos);
        // A strip over the points in order: 4 points give segments (0,1), (1,2), (2,3).
        const int mesh = AddLineMesh(b, name, points, CGltfIdentity::StripSegments(static_cast<int>(points.size())),
                                     b.ColourMaterial(name, rgb), {{"keep", Text("line")}, {"line", Int(pos)}});
        // Nothing of the line would reach Blender, so it gets no node and no count.
        if (mesh < 0)
            continue;
        place(linesGroup(), name, mesh,
              {{"keep", Text("line")},
               {"line", Int(pos)},
               {"digest", Text(CGltfIdentity::PointsDigest(line->m_Points))}});
        ++summary.lines;
    }

    // The boundary: the segments of the wall items between points of the
    // first wall.
    if (keep.m_Walls.GetCount() > 0) {
        // Only the first wall's points are laid out, flattened to height 0; BoundarySegments
        // decides which of them are joined.
        const CWall* wall = keep.m_Walls.At<CWall>(0);
        std::vector<CGltfIdentity::Point> points;
        for (int i = 0; i < wall->m_Points.GetCount(); ++i) {
            const CVertex* p = wall->m_Points.At<CVertex>(i);
            points.push_back({static_cast<float>(p->m_X), static_cast<float>(p->m_Y), 0.f});
        }
        const std::vector<std::pair<int, int>> segments = CGltfExport::BoundarySegments(keep);
        if (!segments.empty()) {
            // The green share falls with the wall count: two walls give green 0.5, one gives 1.
            const float rgb[3] = {0.f, 1.f / keep.m_Walls.GetCount(), 0.f};
            const int mesh = AddLineMesh(b, "Boundary", points, segments, b.ColourMaterial("Boundary", rgb),
                                         {{"keep", Text("boundary")}});
            if (mesh >= 0) {
                place(linesGroup(), "Boundary", mesh,
                      {{"keep", Text("boundary")}, {"digest", Text(CGltfIdentity::PointsDigest(wall->m_Points))}});
                ++summary.lines;
            }
        }
    }
}

} // namespace gltfexport
