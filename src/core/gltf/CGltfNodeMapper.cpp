#include "CGltfNodeMapper.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfExport.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfImportSummary.h"
#include "CGltfPlan.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfRefusal.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <cmath>
#include <utility>

namespace {
[[noreturn]] void Refuse(const std::string& message) { CGltfRefusal::Refuse(message); }
} // namespace

CGltfNodeMapper::CGltfNodeMapper(const tinygltf::Model& m, bool zUp, CGltfTrackIndex& index, CGltfPlan& plan,
                                 CGltfImportSummary& summary)
    : m_M(m), m_ZUp(zUp), m_Index(index), m_Plan(plan), m_S(summary)
{
}

void CGltfNodeMapper::Run(const tinygltf::Scene& scene)
{
    // The nodes of the scene (a node outside it was deleted), each with its
    // transform from the scene's axes: turned back first where the file is
    // Z up.
    const CGltfTransform toYUp = CGltfTransform::FromZUp(), fromYUp = toYUp.Inverse();
    const CGltfTransform toGame = CGltfTransform::RootTurn().Inverse();
    m_Game.assign(m_M.nodes.size(), CGltfTransform());
    std::vector<CGltfTransform> world(m_M.nodes.size());
    std::vector<char> seen(m_M.nodes.size(), 0);
    std::vector<int> order;
    std::vector<std::pair<int, int>> open; // node, parent
    for (auto it = scene.nodes.rbegin(); it != scene.nodes.rend(); ++it)
        open.emplace_back(*it, -1);
    while (!open.empty()) {
        const auto [node, parent] = open.back();
        open.pop_back();
        if (node < 0 || static_cast<std::size_t>(node) >= m_M.nodes.size() || seen[static_cast<std::size_t>(node)])
            continue;
        seen[static_cast<std::size_t>(node)] = 1;
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
        CGltfTransform local = CGltfTransform::OfNode(n);
        if (m_ZUp)
            local = toYUp * local * fromYUp;
        world[static_cast<std::size_t>(node)] = parent < 0 ? local : world[static_cast<std::size_t>(parent)] * local;
        m_Game[static_cast<std::size_t>(node)] = toGame * world[static_cast<std::size_t>(node)];
        if (n.mesh >= 0)
            ++m_MeshUsers[n.mesh];
        order.push_back(node);
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c)
            open.emplace_back(*c, node);
    }
    for (int node : order)
        Node(node);
    FallBackByName();
}

void CGltfNodeMapper::Node(int index)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(index)];
    const CGltfTransform& game = m_Game[static_cast<std::size_t>(index)];
    const tinygltf::Value* id = CGltfExtras::Identity(n.extras);
    if (!id) {
        if (n.mesh >= 0)
            m_Unnamed.push_back(index);
        return;
    }
    ++m_Identified;
    const std::string group = CGltfExtras::TextField(id, "group");
    if (!group.empty()) {
        m_HasRoot |= group == "root";
        if (!game.Identity())
            Refuse("the group " + NodeName(index) +
                   " was moved, turned or scaled in Blender: move the objects in it instead, the groups "
                   "stay where the export put them");
        return;
    }
    const std::string keep = CGltfExtras::TextField(id, "keep");
    if (!keep.empty()) {
        if (!game.Identity())
            Refuse(NodeName(index) + " of the keep file was moved, turned or scaled as a whole: move its points "
                                     "in Edit Mode instead");
        int line = -1;
        if (keep == "line" &&
            (!CGltfExtras::IntField(id, "line", line) || line < CBfpKeep::kLeftWall || line > CBfpKeep::kPitRightWall))
            Refuse("the ids of " + NodeName(index) + " point nowhere in the keep file");
        if (keep != "line" && keep != "physical" && keep != "boundary")
            Refuse("the ids of " + NodeName(index) + " point nowhere in the keep file");
        ClaimKeep(keep == "line" ? line : keep == "physical" ? -1 : -2, index);
        return;
    }
    CBfp& track = m_Index.Track();
    int model = -1, block = -1, sub = -1, key = -1;
    if (!CGltfExtras::IntField(id, "model", model) || !CGltfExtras::IntField(id, "block", block) ||
        !CGltfExtras::IntField(id, "sub", sub) || !CGltfExtras::IntField(id, "key", key) || model < 0 ||
        model >= track.GetModelCount() || !track.GetModel(model) || block < 0 ||
        block >= track.GetModel(model)->m_Blocks.GetCount() || sub < 0 ||
        sub >= track.GetModel(model)->m_SubObjects.GetCount() || m_Index.Sub(model, sub).key != key)
        Refuse("the ids of " + NodeName(index) + " point nowhere in this track");
    Place(index, model, block, sub);
}

// The vertex ids of key that the triangles of mesh use.
std::set<int> CGltfNodeMapper::IdsOfMesh(int mesh, int key) const
{
    std::set<int> ids;
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    for (const tinygltf::Primitive& p : m_M.meshes[static_cast<std::size_t>(mesh)].primitives) {
        if (CGltfPrimitiveReader::ModeOf(p) != TINYGLTF_MODE_TRIANGLES)
            continue;
        const CGltfPrimitiveReader::Primitive prim = reader.Read(p, "the mesh", TINYGLTF_MODE_TRIANGLES);
        for (std::uint32_t i : prim.indices)
            if (static_cast<std::size_t>(i) * 2 + 1 < prim.ids.size() &&
                prim.ids[static_cast<std::size_t>(i) * 2 + 1] == static_cast<float>(key))
                ids.insert(static_cast<int>(prim.ids[static_cast<std::size_t>(i) * 2]));
    }
    return ids;
}

void CGltfNodeMapper::Place(int node, int model, int block, int sub)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
    CGltfTrackIndex::SubInfo& info = m_Index.Sub(model, sub);
    CGltfTrackIndex::Placement* placement = m_Index.Find(model, block, sub);
    if (!placement)
        Refuse("the ids of " + NodeName(node) + " point nowhere in this track");
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= m_M.meshes.size())
        Refuse("the ids of " + NodeName(node) + " point nowhere in this track");
    const std::string& label = placement->label;
    if (placement->seen) {
        // Separate (P) leaves two objects with the placement's ids, each with
        // a part of the mesh; a copy has all of it.
        const int other = m_M.nodes[static_cast<std::size_t>(placement->node)].mesh;
        if (n.mesh >= 0 && other >= 0 && n.mesh != other && IdsOfMesh(n.mesh, info.key) != IdsOfMesh(other, info.key))
            Refuse(label + " is in the glTF in parts, " + NodeName(placement->node) + " and " + NodeName(node) +
                   " (separated in Blender?): join them back into one object (select both, Ctrl+J)");
        Refuse(label + " is in the glTF twice, " + NodeName(placement->node) + " and " + NodeName(node) +
               " (duplicated in Blender?): delete the copy");
    }
    placement->seen = true;
    placement->node = node;
    // The block's new position: the node's translation to the nearest
    // whole unit; rotation and scale have no place in the game.
    const CGltfTransform& game = m_Game[static_cast<std::size_t>(node)];
    if (!game.Unturned()) {
        auto users = m_MeshUsers.find(n.mesh);
        if (n.mesh >= 0 && users != m_MeshUsers.end() && users->second > 1)
            Refuse(label + CText::Format(" was rotated or scaled in Blender; the game places models by position "
                                         "only: clear the object's rotation and scale (Alt+R, Alt+S) and turn or "
                                         "size the model in Edit Mode instead (select all, then R or S). Its mesh "
                                         "is used by %d objects, so applying the rotation (Ctrl+A) cannot work, and "
                                         "an edit in Edit Mode shows in all of them",
                                         users->second));
        Refuse(label + " was rotated or scaled in Blender; the game places models by position only: undo the "
                       "rotation and scale, or apply them to the mesh (Ctrl+A) first");
    }
    const std::array<double, 3>& t = game.Translation();
    CM3dInfo* b = m_Index.Track().GetModel(model)->m_Blocks.At<CM3dInfo>(block);
    int xyz[3];
    for (int k = 0; k < 3; ++k) {
        const double r = std::round(t[static_cast<std::size_t>(k)]);
        if (!(r >= -32768.0 && r <= 32767.0))
            Refuse(label + CText::Format(" was moved to (%g, %g, %g), outside the range of its position "
                                         "(-32768 to 32767)",
                                         t[0], t[1], t[2]));
        xyz[k] = static_cast<int>(r);
    }
    auto it = m_BlockMoves.find(b);
    if (it != m_BlockMoves.end()) {
        if (it->second != std::array<int, 3>{xyz[0], xyz[1], xyz[2]})
            Refuse(label + " and the objects placed with it were moved apart; they share one position in "
                           "the game: move them together");
    } else {
        m_BlockMoves[b] = {xyz[0], xyz[1], xyz[2]};
        if (xyz[0] != b->GetX() || xyz[1] != b->GetY() || xyz[2] != b->GetZ()) {
            m_Plan.blocks.push_back({b, xyz[0], xyz[1], xyz[2]});
            m_S.objectsMoved.push_back(label);
            if (m_CheckSince && !AtExport(n, *b))
                m_S.changedSince.push_back(label);
        }
    }
    if (n.mesh >= 0) {
        if (info.mesh >= 0 && info.mesh != n.mesh)
            Refuse(info.label + " is in the glTF twice with different meshes (made single user in Blender?): its "
                                "placements share one mesh in the game: undo that, and edit the shared mesh in "
                                "Edit Mode");
        info.mesh = n.mesh;
    }
}

// Whether block is where the export, as node records, found it.
bool CGltfNodeMapper::AtExport(const tinygltf::Node& node, const CM3dInfo& block)
{
    const tinygltf::Value* id = CGltfExtras::Identity(node.extras);
    if (!id || !id->Has("at"))
        return false;
    const tinygltf::Value& at = id->Get("at");
    if (!at.IsArray() || at.ArrayLen() != 3)
        return false;
    const int now[3] = {block.GetX(), block.GetY(), block.GetZ()};
    for (int k = 0; k < 3; ++k) {
        const tinygltf::Value& v = at.Get(k);
        if (!v.IsNumber() || v.GetNumberAsDouble() != now[k])
            return false;
    }
    return true;
}

void CGltfNodeMapper::ClaimKeep(int piece, int node)
{
    if (!m_KeepNodes.emplace(piece, node).second)
        Refuse(NodeName(node) + " is in the glTF twice (duplicated in Blender?): delete the copy");
}

// Objects whose extras were lost: by name without Blender's ".001", when
// exactly one placement not yet found has that name.
void CGltfNodeMapper::FallBackByName()
{
    for (int node : m_Unnamed) {
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
        const std::string name = CGltfIdentity::WithoutBlenderSuffix(n.name);
        const CGltfTrackIndex::Placement* found = nullptr;
        int matches = 0;
        for (const CGltfTrackIndex::Placement& p : m_Index.Placements()) {
            if (!p.seen && CGltfExport::NameText(m_Index.SubOfPlacement(p).sub->GetName()) == name) {
                found = &p;
                ++matches;
            }
        }
        if (matches == 1) {
            Place(node, found->model, found->block, found->sub);
            continue;
        }
        m_S.notImported.push_back("object \"" + n.name + "\" (" +
                                  (matches ? "its name fits several objects" : "not an object of this track") + ")");
    }
    if (m_Identified == 0)
        Refuse("the glTF has no ids of this program's export on its objects: " + std::string(CGltfExtras::kExtrasHint));
}
