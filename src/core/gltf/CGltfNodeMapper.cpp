/*
 * Maps the nodes of an imported glTF scene onto the track's placements (a model, a block and a
 * sub-object) and records the resulting changes in the plan and the summary. Run walks the scene
 * depth-first and gives each node a transform in the game's axes. It then sorts each node by its
 * identity extras: a group (remembered for new objects), a keep-file piece, or placement ids,
 * which are collected as claims per placement. A placement claimed by one node is placed directly;
 * one claimed by several is split into the original and copies. Copies with the original's mesh
 * become new blocks, and copies with edited meshes become new sub-objects through the model's
 * CGltfModelEdit. Nodes without ids are matched by name last. NameNewBlocks rewrites the summary's
 * added-object lines once the edits know their final block positions.
 */
#include "CGltfNodeMapper.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfExport.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfImportSummary.h"
#include "CGltfModelEdit.h"
#include "CGltfNewObject.h"
#include "CGltfPlan.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfRefusal.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Only references are kept, so the glTF model, index, plan and summary must outlive the mapper.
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
    // m_Game and m_ParentOf are indexed by node. A node outside the scene keeps the identity
    // transform and parent -1.
    m_Game.assign(m_M.nodes.size(), CGltfTransform());
    m_ParentOf.assign(m_M.nodes.size(), -1);
    std::vector<CGltfTransform> world(m_M.nodes.size());
    std::vector<char> seen(m_M.nodes.size(), 0);
    std::vector<int> order;
    std::vector<std::pair<int, int>> open; // node, parent
    // Roots, and children further down, are pushed in reverse, so popping from the back visits
    // them in file order. Each parent is visited before its children, which the world transform
    // below relies on.
    for (auto it = scene.nodes.rbegin(); it != scene.nodes.rend(); ++it)
        open.emplace_back(*it, -1);
    while (!open.empty()) {
        const auto [node, parent] = open.back();
        open.pop_back();
        // Bad indices are skipped. A node already visited is also skipped (a shared child or a
        // loop), so it keeps the first parent it was reached from.
        if (node < 0 || static_cast<std::size_t>(node) >= m_M.nodes.size() || seen[static_cast<std::size_t>(node)])
            continue;
        seen[static_cast<std::size_t>(node)] = 1;
        m_ParentOf[static_cast<std::size_t>(node)] = parent;
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
        CGltfTransform local = CGltfTransform::OfNode(n);
        if (m_ZUp)
            local = toYUp * local * fromYUp;
        world[static_cast<std::size_t>(node)] = parent < 0 ? local : world[static_cast<std::size_t>(parent)] * local;
        m_Game[static_cast<std::size_t>(node)] = toGame * world[static_cast<std::size_t>(node)];
        // Counts the nodes using each mesh; RefuseTurned words its refusal by this count.
        if (n.mesh >= 0)
            ++m_MeshUsers[n.mesh];
        order.push_back(node);
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c)
            open.emplace_back(*c, node);
    }
    // Every node is sorted before any claim is resolved, so all nodes claiming one placement are
    // known when the original is chosen.
    for (int node : order)
        Node(node);
    // Each claimed placement, by its index in Placements().
    for (auto& [at, nodes] : m_Claims) {
        CGltfTrackIndex::Placement& p = m_Index.Placements()[at];
        if (nodes.size() == 1)
            Place(nodes[0], p.model, p.block, p.sub);
        else
            PlaceWithCopies(p, nodes);
    }
    // Runs after the claims, so a placement already placed by its ids is not offered to a name
    // match.
    FallBackByName();
}

void CGltfNodeMapper::Node(int index)
{
    // game is this node's transform into the game's axes, worked out by Run.
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(index)];
    const CGltfTransform& game = m_Game[static_cast<std::size_t>(index)];
    const tinygltf::Value* id = CGltfExtras::Identity(n.extras);
    // Nodes without ids wait for the name fall-back; only those with a mesh are kept.
    if (!id) {
        if (n.mesh >= 0)
            m_Unnamed.push_back(index);
        return;
    }
    ++m_Identified;
    const std::string group = CGltfExtras::TextField(id, "group");
    if (!group.empty()) {
        // A root group lets FallBackByName add unknown objects as new ones. A model group with a
        // valid model index lets AddNewMesh find the model for objects under it.
        m_HasRoot |= group == "root";
        int model = -1;
        if (group == "model" && CGltfExtras::IntField(id, "model", model) && model >= 0 &&
            model < m_Index.Track().GetModelCount() && m_Index.Track().GetModel(model))
            m_GroupModel[index] = model;
        // A group must keep exactly the transform the export gave it.
        if (!game.Identity())
            CGltfRefusal::Refuse("the group " + NodeName(index) +
                                 " was moved, turned or scaled in Blender: move the objects in it instead, the groups "
                                 "stay where the export put them");
        return;
    }
    const std::string keep = CGltfExtras::TextField(id, "keep");
    if (!keep.empty()) {
        // A keep-file piece must keep its transform as a whole; its points alone may move.
        if (!game.Identity())
            CGltfRefusal::Refuse(NodeName(index) +
                                 " of the keep file was moved, turned or scaled as a whole: move its points "
                                 "in Edit Mode instead");
        int line = -1;
        // A line piece needs a line id from kLeftWall to kPitRightWall.
        if (keep == "line" &&
            (!CGltfExtras::IntField(id, "line", line) || line < CBfpKeep::kLeftWall || line > CBfpKeep::kPitRightWall))
            CGltfRefusal::Refuse("the ids of " + NodeName(index) + " point nowhere in the keep file");
        if (keep != "line" && keep != "physical" && keep != "boundary")
            CGltfRefusal::Refuse("the ids of " + NodeName(index) + " point nowhere in the keep file");
        // The piece's key is the line id, -1 for physical, or -2 for boundary.
        ClaimKeep(keep == "line" ? line : keep == "physical" ? -1 : -2, index);
        return;
    }
    CBfp& track = m_Index.Track();
    int model = -1, block = -1, sub = -1, key = -1;
    // All four ids must be present and in range. The key must also equal the index's key for that
    // sub-object, so ids written by an export of another track are refused.
    if (!CGltfExtras::IntField(id, "model", model) || !CGltfExtras::IntField(id, "block", block) ||
        !CGltfExtras::IntField(id, "sub", sub) || !CGltfExtras::IntField(id, "key", key) || model < 0 ||
        model >= track.GetModelCount() || !track.GetModel(model) || block < 0 ||
        block >= track.GetModel(model)->m_Blocks.GetCount() || sub < 0 ||
        sub >= track.GetModel(model)->m_SubObjects.GetCount() || m_Index.Sub(model, sub).key != key)
        CGltfRefusal::Refuse("the ids of " + NodeName(index) + " point nowhere in this track");
    CGltfTrackIndex::Placement* placement = m_Index.Find(model, block, sub);
    if (!placement || (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= m_M.meshes.size()))
        CGltfRefusal::Refuse("the ids of " + NodeName(index) + " point nowhere in this track");
    // The claim is keyed by the placement's position in Placements(), from pointer subtraction.
    m_Claims[static_cast<std::size_t>(placement - m_Index.Placements().data())].push_back(index);
}

// The vertex ids of key that the triangles of mesh use.
std::set<int> CGltfNodeMapper::IdsOfMesh(int mesh, int key, const std::string& label) const
{
    // Vertex ids come in pairs per vertex, the id at 2i and the key at 2i + 1. Only vertices
    // carrying this key count, and an unusable id counts as -1. As a set, two meshes compare by
    // which ids they use, not by order or repeats.
    std::set<int> ids;
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    for (const tinygltf::Primitive& p : m_M.meshes[static_cast<std::size_t>(mesh)].primitives) {
        if (CGltfPrimitiveReader::ModeOf(p) != TINYGLTF_MODE_TRIANGLES)
            continue;
        const CGltfPrimitiveReader::Primitive prim = reader.Read(p, label, TINYGLTF_MODE_TRIANGLES);
        for (std::uint32_t i : prim.indices) {
            if (static_cast<std::size_t>(i) * 2 + 1 >= prim.ids.size() ||
                prim.ids[static_cast<std::size_t>(i) * 2 + 1] != static_cast<float>(key))
                continue;
            // A sub-object's vertex ids are below 65536; others point nowhere.
            const float a = prim.ids[static_cast<std::size_t>(i) * 2];
            ids.insert(a >= 0 && a < 65536.f && a == std::floor(a) ? static_cast<int>(a) : -1);
        }
    }
    return ids;
}

// Whether node's mesh has a triangle.
bool CGltfNodeMapper::HasFaces(int node) const
{
    // Reads no data, only accessor counts: the index accessor, else the POSITION accessor. Three
    // or more corners mean a triangle.
    const int mesh = m_M.nodes[static_cast<std::size_t>(node)].mesh;
    if (mesh < 0 || static_cast<std::size_t>(mesh) >= m_M.meshes.size())
        return false;
    for (const tinygltf::Primitive& p : m_M.meshes[static_cast<std::size_t>(mesh)].primitives) {
        if (CGltfPrimitiveReader::ModeOf(p) != TINYGLTF_MODE_TRIANGLES)
            continue;
        auto position = p.attributes.find("POSITION");
        const int corners = p.indices >= 0 ? p.indices : position == p.attributes.end() ? -1 : position->second;
        if (corners >= 0 && static_cast<std::size_t>(corners) < m_M.accessors.size() &&
            m_M.accessors[static_cast<std::size_t>(corners)].count >= 3)
            return true;
    }
    return false;
}

void CGltfNodeMapper::Place(int node, int model, int block, int sub)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
    CGltfTrackIndex::SubInfo& info = m_Index.Sub(model, sub);
    // The placement is looked up again, since FallBackByName calls this with ids from a name
    // match.
    CGltfTrackIndex::Placement* placement = m_Index.Find(model, block, sub);
    if (!placement)
        CGltfRefusal::Refuse("the ids of " + NodeName(node) + " point nowhere in this track");
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= m_M.meshes.size())
        CGltfRefusal::Refuse("the ids of " + NodeName(node) + " point nowhere in this track");
    // seen is set by a first Place for these ids. A second node claiming the same placement is
    // refused and named together with the first.
    if (placement->seen)
        CGltfRefusal::Refuse(placement->label + " is in the glTF twice, " + NodeName(placement->node) + " and " +
                             NodeName(node) + " (duplicated in Blender?): delete the copy");
    // Named as Blender shows it, with what it is on the track.
    const std::string label = placement->NamedAs(n.name);
    placement->seen = true;
    placement->node = node;
    // The block's new position: the node's translation to the nearest
    // whole unit; rotation and scale have no place in the game.
    RefuseTurned(node, label);
    const std::array<int, 3> xyz = Position(node, label);
    CM3dInfo* b = m_Index.Track().GetModel(model)->m_Blocks.At<CM3dInfo>(block);
    // One block can place several sub-objects, and each of their nodes arrives here. The first
    // sets the block's move, and the others must agree with it.
    auto it = m_BlockMoves.find(b);
    if (it != m_BlockMoves.end()) {
        if (it->second != xyz)
            CGltfRefusal::Refuse(label + " and the objects placed with it were moved apart; they share one position in "
                                         "the game: move them together");
    } else {
        m_BlockMoves[b] = xyz;
        // A block is added to the plan only when its rounded position differs from the stored one.
        if (xyz[0] != b->GetX() || xyz[1] != b->GetY() || xyz[2] != b->GetZ()) {
            m_Plan.blocks.push_back({b, xyz[0], xyz[1], xyz[2]});
            m_S.objectsMoved.push_back(label);
            // When the block's stored position differs from the position the export wrote into the
            // node's ids, the track changed after the export. The move is then also listed in
            // changedSince.
            if (m_CheckSince && !AtExport(n, *b))
                m_S.changedSince.push_back(label);
        }
    }
    if (n.mesh >= 0) {
        // All placements of one sub-object share its mesh in the game, so they must all use one
        // glTF mesh. info.mesh records the first.
        if (info.mesh >= 0 && info.mesh != n.mesh)
            CGltfRefusal::Refuse(info.label +
                                 " is in the glTF twice with different meshes (made single user in Blender?): its "
                                 "placements share one mesh in the game: undo that, and edit the shared mesh in "
                                 "Edit Mode");
        info.mesh = n.mesh;
    }
}

void CGltfNodeMapper::RefuseTurned(int node, const std::string& label) const
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
    // Only translation is allowed; any rotation or scale ends in a refusal.
    if (m_Game[static_cast<std::size_t>(node)].Unturned())
        return;
    auto users = m_MeshUsers.find(n.mesh);
    // When several objects share the mesh, the refusal explains that applying the rotation to the
    // mesh cannot serve them all.
    if (n.mesh >= 0 && users != m_MeshUsers.end() && users->second > 1)
        CGltfRefusal::Refuse(label +
                             CText::Format(" was rotated or scaled in Blender; the game places models by position "
                                           "only: clear the object's rotation and scale (Alt+R, Alt+S) and turn or "
                                           "size the model in Edit Mode instead (select all, then R or S). Its mesh "
                                           "is used by %d objects, so applying the rotation (Ctrl+A) cannot work, and "
                                           "an edit in Edit Mode shows in all of them",
                                           users->second));
    CGltfRefusal::Refuse(label + " was rotated or scaled in Blender; the game places models by position only: undo the "
                                 "rotation and scale, or apply them to the mesh (Ctrl+A) first");
}

bool CGltfNodeMapper::Rounded(int node, std::array<int, 3>& xyz) const
{
    // Each component is rounded half away from zero, as std::round does: 12.5 gives 13 and -0.5
    // gives -1.
    const std::array<double, 3>& t = m_Game[static_cast<std::size_t>(node)].Translation();
    for (std::size_t k = 0; k < 3; ++k) {
        const double r = std::round(t[k]);
        // Written as a negated test so that a NaN, for which every comparison is false, also
        // fails. The range is that of a signed 16-bit value.
        if (!(r >= -32768.0 && r <= 32767.0))
            return false;
        xyz[k] = static_cast<int>(r);
    }
    return true;
}

std::array<int, 3> CGltfNodeMapper::Position(int node, const std::string& label) const
{
    std::array<int, 3> xyz{};
    // On failure xyz may be partly written; the refusal reports the unrounded translation.
    if (!Rounded(node, xyz)) {
        const std::array<double, 3>& t = m_Game[static_cast<std::size_t>(node)].Translation();
        CGltfRefusal::Refuse(label + CText::Format(" was moved to (%g, %g, %g), outside the range of its position "
                                                   "(-32768 to 32767)",
                                                   t[0], t[1], t[2]));
    }
    return xyz;
}

void CGltfNodeMapper::PlaceWithCopies(CGltfTrackIndex::Placement& placement, const std::vector<int>& claimed)
{
    const CGltfTrackIndex::SubInfo& info = m_Index.Sub(placement.model, placement.sub);
    // Separating all of an object's faces (P) leaves its own node without
    // faces, still with its ids, and a new one with them: a node without
    // faces beside nodes with faces is set aside, and the others are the
    // object (and its copies).
    std::vector<int> nodes, faceless;
    for (int node : claimed)
        (HasFaces(node) ? nodes : faceless).push_back(node);
    // When every claiming node is faceless, they are all taken as the object.
    if (nodes.empty())
        nodes.swap(faceless);
    for (int node : faceless)
        m_S.notes.push_back(NodeName(node) + " has no faces left (separated in Blender?), so " +
                            (nodes.size() == 1 ? NodeName(nodes[0]) + " is " : "the objects with its ids are ") +
                            placement.label);
    // After faceless nodes are set aside, one node may remain; it is placed as usual.
    if (nodes.size() == 1) {
        Place(nodes[0], placement.model, placement.block, placement.sub);
        return;
    }
    // Separate (P) leaves two objects with the placement's ids, each with
    // a part of the mesh; a copy has all of it.
    const int first = m_M.nodes[static_cast<std::size_t>(nodes[0])].mesh;
    // Each node is compared with the first. Differing meshes are refused only when the sets of ids
    // they use differ: parts of a separated object use different ids. A copy with an edited mesh
    // keeps all the ids, passes, and becomes a new object in AddCopy.
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        const int mesh = m_M.nodes[static_cast<std::size_t>(nodes[k])].mesh;
        if (mesh >= 0 && first >= 0 && mesh != first &&
            IdsOfMesh(mesh, info.key, placement.label) != IdsOfMesh(first, info.key, placement.label))
            CGltfRefusal::Refuse(placement.label + " is in the glTF in parts, " + NodeName(nodes[0]) + " and " +
                                 NodeName(nodes[k]) +
                                 " (separated in Blender?): join them back into one object (select both, "
                                 "Ctrl+J)");
    }
    // The original: the node still at the block's position, else the first
    // by Blender's names.
    std::vector<int> order = nodes;
    // A stable sort by name, so nodes with equal names keep their claim order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_M.nodes[static_cast<std::size_t>(a)].name < m_M.nodes[static_cast<std::size_t>(b)].name;
    });
    const CM3dInfo* block = m_Index.Track().GetModel(placement.model)->m_Blocks.At<CM3dInfo>(placement.block);
    const std::array<int, 3> stored{block->GetX(), block->GetY(), block->GetZ()};
    // The original is the first node by name whose rounded position equals the block's stored
    // position, else the first by name. If "Tree" and "Tree.001" were both moved, "Tree" is the
    // original.
    int original = order[0];
    for (int node : order) {
        std::array<int, 3> xyz{};
        if (Rounded(node, xyz) && xyz == stored) {
            original = node;
            break;
        }
    }
    Place(original, placement.model, placement.block, placement.sub);
    // Every other node becomes a copy of the original.
    for (int node : order)
        if (node != original)
            AddCopy(node, placement, original);
}

// A new block for node, a copy of placement's, placing the same sub-object.
void CGltfNodeMapper::AddCopy(int node, const CGltfTrackIndex::Placement& placement, int original)
{
    const CGltfTrackIndex::SubInfo& info = m_Index.Sub(placement.model, placement.sub);
    const std::string copy = NodeName(node) + " (a copy of " + info.label + ")";
    const int mesh = m_M.nodes[static_cast<std::size_t>(node)].mesh;
    CM3d& model = *m_Index.Track().GetModel(placement.model);
    const CM3dInfo& block = *model.m_Blocks.At<CM3dInfo>(placement.block);
    // A copy whose mesh differs from the original's cannot share the sub-object. It becomes a new
    // sub-object, with the placement's sub-object as template for the header.
    if (!SameMesh(mesh, m_M.nodes[static_cast<std::size_t>(original)].mesh, copy)) {
        // Its mesh was edited: a new object of its own.
        if (mesh < 0)
            CGltfRefusal::Refuse(copy + " has no mesh: delete the copy");
        AddObject(node, placement.model, block, *info.sub, copy);
        return;
    }
    // A block placing more than one object is refused, since one of those objects cannot be copied
    // on its own.
    if (block.GetValue(CM3dInfo::kPlacedCount) > 1)
        CGltfRefusal::Refuse(copy +
                             CText::Format(": its block places %d objects together, and a copy of one of them alone "
                                           "cannot be placed: delete the copy",
                                           block.GetValue(CM3dInfo::kPlacedCount)));
    RefuseTurned(node, copy);
    const std::array<int, 3> xyz = Position(node, copy);
    CGltfModelEdit& edit = m_Plan.EditOf(model);
    // BlocksAfter includes the blocks already added and removed by this edit, so the limit holds
    // for the model as it becomes.
    if (edit.BlocksAfter() >= 65535)
        CGltfRefusal::Refuse(copy + ": the model " + CGltfExport::GroupName(placement.model) +
                             " would hold more than 65535 blocks, the most its count can say");
    edit.AddCopy(block, xyz[0], xyz[1], xyz[2]);
    m_S.placementsAdded.push_back(info.label + CText::Format(" at (%d, %d, %d)", xyz[0], xyz[1], xyz[2]));
}

void CGltfNodeMapper::AddNewMesh(int node)
{
    // Climbs to the nearest ancestor that is a model group. The step bound, the node count, ends
    // the climb even if the parent links loop.
    int group = m_ParentOf[static_cast<std::size_t>(node)];
    for (std::size_t steps = 0; group >= 0 && !m_GroupModel.count(group) && steps < m_M.nodes.size(); ++steps)
        group = m_ParentOf[static_cast<std::size_t>(group)];
    if (group < 0 || !m_GroupModel.count(group)) {
        // An object of the scene that is no part of the track (Blender's
        // start-up cube): named, and how it would become one, with the
        // groups in the track's order, whatever the file's.
        std::set<int> models;
        // Model numbers go into a set, so the groups are listed in the track's model order.
        // Repeated group names are listed once.
        for (const auto& [groupNode, model] : m_GroupModel)
            models.insert(model);
        std::string groups;
        std::set<std::string> named;
        for (int model : models)
            if (named.insert(CGltfExport::GroupName(model)).second)
                groups += (groups.empty() ? "\"" : ", \"") + std::string(CGltfExport::GroupName(model)) + "\"";
        m_S.notImported.push_back("object " + NodeName(node) +
                                  " (not under one of the track's groups, so no model of the track takes it; to add "
                                  "it to the track as a new object, move it under " +
                                  (groups.empty() ? std::string("a group") : groups) +
                                  " in Blender's Outliner and export again)");
        return;
    }
    const int m = m_GroupModel[group];
    CM3d& model = *m_Index.Track().GetModel(m);
    // A new sub-object needs a template sub-object and a block to copy.
    if (model.m_Blocks.GetCount() == 0 || model.m_SubObjects.GetCount() == 0)
        CGltfRefusal::Refuse("the object " + NodeName(node) + " cannot go into " + CGltfExport::GroupName(m) +
                             ", which has no object and block to copy: put it under another group");
    // The block copied: the first that places one sub-object alone (not
    // the model's first, which has no parent), else the first.
    const CM3dInfo* block = model.m_Blocks.At<CM3dInfo>(0);
    for (int i = 1; i < model.m_Blocks.GetCount(); ++i) {
        const CM3dInfo* b = model.m_Blocks.At<CM3dInfo>(i);
        if (b->GetValue(CM3dInfo::kPlacedCount) == 1) {
            block = b;
            break;
        }
    }
    // The model's first sub-object is the template for the header.
    AddObject(node, m, *block, *model.m_SubObjects.At<CM3dSubObject>(0), "the object " + NodeName(node));
}

void CGltfNodeMapper::AddObject(int node, int model, const CM3dInfo& block, const CM3dSubObject& templateSub,
                                const std::string& label)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
    if (n.mesh < 0 || static_cast<std::size_t>(n.mesh) >= m_M.meshes.size())
        CGltfRefusal::Refuse("the mesh of " + NodeName(node) + " points nowhere in the glTF");
    CM3d& m = *m_Index.Track().GetModel(model);
    const std::string role = CGltfExport::GroupName(model);
    // A new object is taken as Blender shows it: its mesh turned and
    // sized as the object is (parented with Ctrl+P, which keeps a parent
    // inverse, or rotated), at the object's position.
    const CGltfTransform& game = m_Game[static_cast<std::size_t>(node)];
    // A determinant at or near zero means the mesh would collapse. A NaN also fails this negated
    // test.
    if (!(std::fabs(game.Determinant()) > 1e-12))
        CGltfRefusal::Refuse(label + " was scaled to nothing in Blender: give it a scale (Alt+S clears it)");
    const std::array<int, 3> xyz = Position(node, label);
    // The block needs values past kFirstPlaced to point at its new sub-object.
    if (block.GetValueCount() <= CM3dInfo::kFirstPlaced)
        CGltfRefusal::Refuse(label + ": the blocks of " + role + " are too short to place an object of their own");
    CGltfModelEdit& edit = m_Plan.EditOf(m);
    if (edit.BlocksAfter() >= 65535)
        CGltfRefusal::Refuse(label + ": the model " + role +
                             " would hold more than 65535 blocks, the most its count can say");
    // A block names its first sub-object by a signed 16-bit value.
    if (edit.SubObjectsAfter() >= 32767)
        CGltfRefusal::Refuse(label + ": the model " + role +
                             " would hold more than 32767 objects, the most a block can point at");
    const CGltfNewObject maker(m_M, m_ZUp, m_Index.Track());
    std::unique_ptr<CM3dSubObject> sub = maker.Make(n.mesh, n.name, label, role, templateSub, edit, game.Turn());
    const std::string name = sub->GetName();
    const int vertices = sub->m_Vertices.GetCount(), faces = sub->m_Polygons.GetCount();
    // k is the new sub-object's number among those this edit adds, counted from 0 and taken before
    // adding. With 10 sub-objects in the model and 2 already added, SubObjectsAfter is 12 and k is
    // 2.
    const int k = edit.SubObjectsAfter() - m.m_SubObjects.GetCount();
    const int at = edit.AddObject(std::move(sub), block, xyz[0], xyz[1], xyz[2]);
    const std::string line = role + "/" + name + CText::Format(" (%d vertices, %d faces, new block ", vertices, faces);
    // The line and k are kept so that NameNewBlocks can replace the block number once the edit has
    // run Finish.
    m_Added.push_back({line, &edit, k});
    m_S.objectsAdded.push_back(line + CText::Format("%d)", at));
}

void CGltfNodeMapper::NameNewBlocks()
{
    // Replaces every line AddObject wrote, so it must follow every edit's Finish.
    m_S.objectsAdded.clear();
    for (const Added& a : m_Added)
        m_S.objectsAdded.push_back(a.line + CText::Format("%d)", a.edit->NewObjectBlock(a.k)));
}

// Whether meshes a and b have the same triangles: every vertex at its
// position, with the same U/Vs, ids and materials.
bool CGltfNodeMapper::SameMesh(int a, int b, const std::string& label) const
{
    // The same index is the same mesh. A node without a mesh (-1) matches only another without
    // one.
    if (a == b)
        return true;
    if (a < 0 || b < 0)
        return false;
    const std::vector<tinygltf::Primitive>& pa = m_M.meshes[static_cast<std::size_t>(a)].primitives;
    const std::vector<tinygltf::Primitive>& pb = m_M.meshes[static_cast<std::size_t>(b)].primitives;
    if (pa.size() != pb.size())
        return false;
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    // Primitives are compared pairwise, in order. Those that are not triangles need only the same
    // mode. Triangles must match exactly, with float equality, so moving one vertex makes the
    // meshes differ.
    for (std::size_t i = 0; i < pa.size(); ++i) {
        const int mode = CGltfPrimitiveReader::ModeOf(pa[i]);
        if (mode != CGltfPrimitiveReader::ModeOf(pb[i]))
            return false;
        if (mode != TINYGLTF_MODE_TRIANGLES)
            continue;
        const CGltfPrimitiveReader::Primitive x = reader.Read(pa[i], label, mode);
        const CGltfPrimitiveReader::Primitive y = reader.Read(pb[i], label, mode);
        if (x.xyz != y.xyz || x.uv != y.uv || x.ids != y.ids || x.indices != y.indices || x.material != y.material)
            return false;
    }
    return true;
}

// Whether block is where the export, as node records, found it.
bool CGltfNodeMapper::AtExport(const tinygltf::Node& node, const CM3dInfo& block)
{
    // The export's position is the "at" array of the node's ids. If it is missing, not three
    // numbers, or differs from the block in any component, the result is false.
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
    // Keyed by piece, as ClaimKeep's caller builds it. A second node for one piece is refused.
    if (!m_KeepNodes.emplace(piece, node).second)
        CGltfRefusal::Refuse(NodeName(node) + " is in the glTF twice (duplicated in Blender?): delete the copy");
}

// Objects whose extras were lost: by name without Blender's ".001", when
// exactly one placement not yet found has that name.
void CGltfNodeMapper::FallBackByName()
{
    // Place marks placements as seen, so a placement taken by an earlier node in this loop is no
    // longer offered to later ones.
    for (int node : m_Unnamed) {
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
        // The suffix is removed so that a renamed duplicate, "Tree.001", is matched as "Tree".
        const std::string name = CGltfIdentity::WithoutBlenderSuffix(n.name);
        const CGltfTrackIndex::Placement* found = nullptr;
        int matches = 0;
        for (const CGltfTrackIndex::Placement& p : m_Index.Placements()) {
            if (!p.seen && CGltfExport::NameText(m_Index.SubOfPlacement(p).sub->GetName()) == name) {
                found = &p;
                ++matches;
            }
        }
        // One match places the node as if it carried that placement's ids.
        if (matches == 1) {
            Place(node, found->model, found->block, found->sub);
            continue;
        }
        // New objects are added only when the file has the export's root group; otherwise an
        // unknown object is just reported.
        if (matches == 0 && m_HasRoot) {
            AddNewMesh(node);
            continue;
        }
        m_S.notImported.push_back("object \"" + n.name + "\" (" +
                                  (matches ? "its name fits several objects" : "not an object of this track") + ")");
    }
    // Checked after all nodes: a file in which no node carried ids was not made by this program's
    // export.
    if (m_Identified == 0)
        CGltfRefusal::Refuse("the glTF has no ids of this program's export on its objects: " +
                             std::string(CGltfExtras::kExtrasHint));
}
