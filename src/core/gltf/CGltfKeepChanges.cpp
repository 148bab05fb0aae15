/*
 * Compares the keep file's pieces with the glTF nodes mapped to them and records each moved point
 * in the plan and the summary. Run takes the physical mesh (piece -1) when it was mapped, then
 * each AI and pit lane line by position, then the first boundary wall (piece -2). The physical
 * mesh's points are found by the vertex ids in TEXCOORD_1, and a line's points by CGltfLineMatch
 * from positions and edges. Nothing is changed here: each new point value goes into the CGltfPlan.
 * With CheckChangesSince on, each piece with moved points is checked against the digest its node
 * carries.
 */
#include "CGltfKeepChanges.h"

#include "CBfpKeep.h"
#include "CGltfExport.h"
#include "CGltfExtras.h"
#include "CGltfImportSummary.h"
#include "CGltfLineMatch.h"
#include "CGltfPlan.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfRefusal.h"
#include "CGltfRounding.h"
#include "CText.h"
#include "CVertex.h"
#include "CWall.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
using Float3 = std::array<float, 3>;
} // namespace

CGltfKeepChanges::CGltfKeepChanges(const tinygltf::Model& m, bool zUp, CBfpKeep& keep,
                                   const std::map<int, int>& keepNodes, CGltfPlan& plan, CGltfImportSummary& summary)
    : m_M(m), m_ZUp(zUp), m_Keep(keep), m_KeepNodes(keepNodes), m_Plan(plan), m_S(summary)
{
}

void CGltfKeepChanges::Run()
{
    if (m_KeepNodes.count(-1))
        Physical();
    // Line positions past the stored count are skipped, and GetLine may give no line for a
    // position.
    for (int pos = CBfpKeep::kLeftWall; pos <= CBfpKeep::kPitRightWall && pos < m_Keep.m_Lines.GetCount(); ++pos)
        if (const CWall* line = m_Keep.GetLine(pos)) {
            const std::vector<CGltfIdentity::Point> points = CGltfExport::LinePoints(*line);
            Line(CBfpKeep::LineName(pos), *line, points, CGltfIdentity::StripSegments(static_cast<int>(points.size())),
                 pos, false);
        }
    if (m_Keep.m_Walls.GetCount() > 0) {
        const CWall& wall = *m_Keep.m_Walls.At<CWall>(0);
        std::vector<CGltfIdentity::Point> points;
        for (int i = 0; i < wall.m_Points.GetCount(); ++i) {
            const CVertex* p = wall.m_Points.At<CVertex>(i);
            // The boundary is laid out from X and Y as the exported float32 values, with Z fixed
            // at 0, so that an unmoved point equals what the glTF holds.
            points.push_back({CGltfRounding::Exported(p->m_X), CGltfRounding::Exported(p->m_Y), 0.f});
        }
        // raw is true for the boundary alone and travels with each of its moved points into the
        // plan.
        Line("Boundary", wall, points, CGltfExport::BoundarySegments(m_Keep), -2, true);
    }
}

const tinygltf::Mesh* CGltfKeepChanges::KeepMesh(int piece, const std::string& name)
{
    // A piece without a node gives null, and the caller names the line missing. A node whose mesh
    // or primitives are absent is refused instead, since the piece came back without its geometry.
    auto it = m_KeepNodes.find(piece);
    if (it == m_KeepNodes.end())
        return nullptr;
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(it->second)];
    if (n.mesh < 0 || static_cast<std::size_t>(n.mesh) >= m_M.meshes.size() ||
        m_M.meshes[static_cast<std::size_t>(n.mesh)].primitives.empty())
        CGltfRefusal::Refuse(name + " came back without its " + (piece == -1 ? "faces" : "edges") +
                             ": export from Blender with Include > Custom Properties and Mesh > Loose Edges on "
                             "(use_mesh_edges=True)");
    return &m_M.meshes[static_cast<std::size_t>(n.mesh)];
}

void CGltfKeepChanges::Physical()
{
    const tinygltf::Mesh* mesh = KeepMesh(-1, "the physical mesh");
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    const int np = m_Keep.m_Points.GetCount();
    std::map<int, std::vector<Float3>> places;
    bool extra = false;
    for (const tinygltf::Primitive& p : mesh->primitives) {
        const int mode = CGltfPrimitiveReader::ModeOf(p);
        // Loose edges and points are passed over, and only triangles carry the vertices read here.
        if (CGltfPrimitiveReader::LooseEdgesOrPoints(mode))
            continue;
        if (mode != TINYGLTF_MODE_TRIANGLES)
            CGltfRefusal::Refuse(
                "the physical mesh has faces that are not plain triangles (strips or fans): export it from "
                "Blender, which writes triangles");
        const CGltfPrimitiveReader::Primitive prim = reader.Read(p, "the physical mesh", mode);
        if (prim.ids.empty())
            CGltfRefusal::Refuse(
                "the physical mesh has no vertex ids (TEXCOORD_1): export from Blender with Mesh > UVs on");
        // Vertices that no triangle uses are left out, so they neither move a stored point nor
        // count as new.
        std::vector<char> used(prim.Count(), 0);
        for (std::uint32_t i : prim.indices)
            used[i] = 1;
        for (std::uint32_t v = 0; v < prim.Count(); ++v) {
            if (!used[v])
                continue;
            const float a = prim.ids[v * 2], b = prim.ids[v * 2 + 1];
            const Float3 at = {prim.xyz[v * 3], prim.xyz[v * 3 + 1], prim.xyz[v * 3 + 2]};
            // An id (a, kPhysicalKey) with a whole a in [0, np) is stored point a. The same id may
            // come back at several vertices, so each point's positions are kept distinct. A whole
            // id with a second number of 2 or more points nowhere and is refused. Any other id
            // marks a point added in Blender.
            if (b == static_cast<float>(CGltfIdentity::kPhysicalKey) && a == std::floor(a) && a >= 0 &&
                a < static_cast<float>(np)) {
                auto& list = places[static_cast<int>(a)];
                if (std::find(list.begin(), list.end(), at) == list.end())
                    list.push_back(at);
            } else if (a == std::floor(a) && b == std::floor(b) && b >= 2 && a >= 0) {
                CGltfRefusal::Refuse(
                    CText::Format("the physical mesh has a vertex with the id (%g, %g), which points nowhere "
                                  "in it",
                                  static_cast<double>(a), static_cast<double>(b)));
            } else {
                extra = true;
            }
        }
    }
    for (const auto& [index, at] : places) {
        CVertex* p = m_Keep.m_Points.At<CVertex>(index);
        const Float3 was = {CGltfRounding::Exported(p->m_X), CGltfRounding::Exported(p->m_Y),
                            CGltfRounding::Exported(p->m_Z)};
        // If any copy still sits where the export wrote the point, the point stays. Otherwise the
        // first copy's position wins. Copies at more than one place are reported as new geometry,
        // since only one position comes back.
        const Float3 home = std::find(at.begin(), at.end(), was) != at.end() ? was : at.front();
        extra |= at.size() > 1;
        // Each axis keeps its stored value when the glTF's float equals the exported one, so an
        // untouched point is never counted as moved.
        const double x = CGltfRounding::Coordinate(p->m_X, home[0]), y = CGltfRounding::Coordinate(p->m_Y, home[1]),
                     z = CGltfRounding::Coordinate(p->m_Z, home[2]);
        if (x != p->m_X || y != p->m_Y || z != p->m_Z) {
            m_Plan.points.push_back({p, x, y, z, false});
            ++m_S.physicalPointsMoved;
        }
    }
    // Checked once for the whole mesh, against the digest of all its points.
    if (m_S.physicalPointsMoved > 0)
        CheckSince(-1, m_Keep.m_Points, "Physical Data");
    if (extra)
        m_S.notImported.push_back("new points and faces of the physical mesh");
}

void CGltfKeepChanges::Line(const std::string& name, const CWall& line, const std::vector<CGltfIdentity::Point>& points,
                            const std::vector<std::pair<int, int>>& segments, int piece, bool raw)
{
    const CGltfIdentity::LineLayout layout = CGltfIdentity::LayOutLine(points, segments);
    // A layout without segments has nothing to compare, and the line is passed over without being
    // named missing.
    if (layout.segments.empty())
        return;
    const std::string label = "the line \"" + name + "\"";
    const tinygltf::Mesh* mesh = KeepMesh(piece, label);
    if (!mesh) {
        m_S.linesMissing.push_back(name);
        return;
    }
    // A line must come back as exactly one LINES primitive holding as many vertices as the layout.
    // Points added or removed are refused rather than guessed.
    if (mesh->primitives.size() != 1 || CGltfPrimitiveReader::ModeOf(mesh->primitives[0]) != TINYGLTF_MODE_LINE)
        CGltfRefusal::Refuse(label + " did not come back as one set of loose edges: keep it a mesh of edges only");
    const CGltfPrimitiveReader::Primitive prim =
        CGltfPrimitiveReader(m_M, m_ZUp).Read(mesh->primitives[0], label, TINYGLTF_MODE_LINE);
    if (prim.Count() != layout.vertices.size())
        CGltfRefusal::Refuse(
            CText::Format("%s has %zu points in the glTF, %zu in the keep file: only moved points come back "
                          "(add AI sections in the editor)",
                          label.c_str(), prim.Count(), layout.vertices.size()));
    // Found by position and by the edges (Blender gives the vertices of a
    // mesh of edges only another order in some versions).
    const std::vector<int> home = CGltfLineMatch::Match(layout.vertices, layout.segments, prim.xyz, prim.indices);
    // home[k] is the glTF vertex of layout vertex k. An empty result means the edges could not be
    // laid onto the segments.
    if (home.empty())
        CGltfRefusal::Refuse(label +
                             " came back with its points joined differently (edges added, removed or merged): only "
                             "moved points come back");
    int moved = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // pointVertex maps each stored point to its layout vertex. A point with -1 has no vertex
        // of its own and stays as stored.
        const int k = layout.pointVertex[static_cast<std::size_t>(i)];
        if (k < 0)
            continue;
        const int v = home[static_cast<std::size_t>(k)];
        CVertex* p = line.m_Points.At<CVertex>(i);
        const double x = CGltfRounding::Coordinate(p->m_X, prim.xyz[static_cast<std::size_t>(v) * 3]);
        const double y = CGltfRounding::Coordinate(p->m_Y, prim.xyz[static_cast<std::size_t>(v) * 3 + 1]);
        if (x != p->m_X || y != p->m_Y) {
            // Only X and Y come back for lines: the stored Z is kept whatever the glTF holds.
            m_Plan.points.push_back({p, x, y, p->m_Z, raw});
            ++moved;
        }
    }
    if (moved) {
        m_S.linePointsMoved += moved;
        m_S.linesChanged.push_back(name);
        CheckSince(piece, line.m_Points, name);
    }
}

void CGltfKeepChanges::CheckSince(int piece, const CVector& points, const std::string& name)
{
    if (!m_CheckSince)
        return;
    // at finds the piece, since both callers reach here only for pieces present in m_KeepNodes. A
    // digest that differs means the points were changed on the track after the export, and this
    // import overwrites those changes.
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(m_KeepNodes.at(piece))];
    if (CGltfExtras::TextField(CGltfExtras::Identity(n.extras), "digest") != CGltfIdentity::PointsDigest(points))
        m_S.changedSince.push_back(name);
}
