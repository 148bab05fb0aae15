#include "CGltfNodeMapper.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfExport.h"
#include "CGltfExtras.h"
#include "CGltfIdentity.h"
#include "CGltfImportSummary.h"
#include "CGltfPlan.h"
#include "CGltfRefusal.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void Refuse(const std::string& message) { CGltfRefusal::Refuse(message); }

// Whether a node is placed where it was written: no translation, rotation
// or scale (or the given rotation).
bool Plain(const tinygltf::Node& n, const std::array<double, 4>& rotation = {0, 0, 0, 1})
{
    const double eps = 1e-5;
    if (n.matrix.size() == 16) {
        const double id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            if (std::fabs(n.matrix[static_cast<std::size_t>(i)] - id[i]) > eps)
                return false;
    }
    for (double t : n.translation)
        if (std::fabs(t) > 1e-3)
            return false;
    if (std::any_of(n.scale.begin(), n.scale.end(), [eps](double s) { return std::fabs(s - 1.0) > eps; }))
        return false;
    if (n.rotation.size() == 4) {
        double same = 0, opposite = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            same = std::max(same, std::fabs(n.rotation[i] - rotation[i]));
            opposite = std::max(opposite, std::fabs(n.rotation[i] + rotation[i]));
        }
        return std::min(same, opposite) <= eps;
    }
    return rotation[3] == 1.0;
}

} // namespace

CGltfNodeMapper::CGltfNodeMapper(const tinygltf::Model& m, CGltfTrackIndex& index, CGltfPlan& plan,
                                 CGltfImportSummary& summary)
    : m_M(m), m_Index(index), m_Plan(plan), m_S(summary)
{
}

void CGltfNodeMapper::Run(const tinygltf::Scene& scene)
{
    // The nodes of the scene (a node outside it was deleted).
    std::vector<char> seen(m_M.nodes.size(), 0);
    std::vector<int> open(scene.nodes.begin(), scene.nodes.end());
    while (!open.empty()) {
        const int node = open.back();
        open.pop_back();
        if (node < 0 || static_cast<std::size_t>(node) >= m_M.nodes.size() || seen[static_cast<std::size_t>(node)])
            continue;
        seen[static_cast<std::size_t>(node)] = 1;
        Node(node);
        const std::vector<int>& children = m_M.nodes[static_cast<std::size_t>(node)].children;
        open.insert(open.end(), children.rbegin(), children.rend());
    }
    FallBackByName();
}

void CGltfNodeMapper::Node(int index)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(index)];
    const tinygltf::Value* id = CGltfExtras::Identity(n.extras);
    if (!id) {
        if (n.mesh >= 0)
            m_Unnamed.push_back(index);
        return;
    }
    ++m_Identified;
    const std::string group = CGltfExtras::TextField(id, "group");
    if (!group.empty()) {
        const bool ok = group == "root" ? Plain(n, {-0.70710678118654752440, 0, 0, 0.70710678118654752440}) : Plain(n);
        if (!ok)
            Refuse("the group " + NodeName(n) +
                   " was moved, turned or scaled in Blender: move the objects in it instead, the groups "
                   "stay where the export put them");
        return;
    }
    const std::string keep = CGltfExtras::TextField(id, "keep");
    if (!keep.empty()) {
        if (!Plain(n))
            Refuse(NodeName(n) + " of the keep file was moved, turned or scaled as a whole: move its points "
                                 "in Edit Mode instead");
        int line = -1;
        if (keep == "line" &&
            (!CGltfExtras::IntField(id, "line", line) || line < CBfpKeep::kLeftWall || line > CBfpKeep::kPitRightWall))
            Refuse("the ids of " + NodeName(n) + " point nowhere in the keep file");
        if (keep != "line" && keep != "physical" && keep != "boundary")
            Refuse("the ids of " + NodeName(n) + " point nowhere in the keep file");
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
        Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
    Place(index, model, block, sub);
}

void CGltfNodeMapper::Place(int node, int model, int block, int sub)
{
    const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
    CGltfTrackIndex::SubInfo& info = m_Index.Sub(model, sub);
    CGltfTrackIndex::Placement* placement = m_Index.Find(model, block, sub);
    if (!placement)
        Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
    if (placement->seen)
        Refuse(info.label + " is in the glTF twice (duplicated in Blender?): delete the copy");
    placement->seen = true;
    // The block's new position: the node's translation to the nearest
    // whole unit; rotation and scale have no place in the game.
    bool turned = false;
    std::array<double, 3> t = {0, 0, 0};
    if (n.matrix.size() == 16) {
        const double id[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        for (int i = 0; i < 12; ++i)
            turned |= std::fabs(n.matrix[static_cast<std::size_t>(i)] - id[i]) > 1e-5;
        t = {n.matrix[12], n.matrix[13], n.matrix[14]};
    } else {
        if (n.translation.size() == 3)
            t = {n.translation[0], n.translation[1], n.translation[2]};
        tinygltf::Node bare;
        bare.rotation = n.rotation;
        bare.scale = n.scale;
        turned = !Plain(bare);
    }
    if (turned)
        Refuse(info.label + " was rotated or scaled in Blender; the game places models by position only: "
                            "undo the rotation and scale, or apply them to the mesh (Ctrl+A) first");
    CM3dInfo* b = m_Index.Track().GetModel(model)->m_Blocks.At<CM3dInfo>(block);
    int xyz[3];
    for (int k = 0; k < 3; ++k) {
        const double r = std::round(t[static_cast<std::size_t>(k)]);
        if (!(r >= -32768.0 && r <= 32767.0))
            Refuse(info.label + CText::Format(" was moved to (%g, %g, %g), outside the range of its position "
                                              "(-32768 to 32767)",
                                              t[0], t[1], t[2]));
        xyz[k] = static_cast<int>(r);
    }
    auto it = m_BlockMoves.find(b);
    if (it != m_BlockMoves.end()) {
        if (it->second != std::array<int, 3>{xyz[0], xyz[1], xyz[2]})
            Refuse(info.label + " and the objects placed with it were moved apart; they share one position in "
                                "the game: move them together");
    } else {
        m_BlockMoves[b] = {xyz[0], xyz[1], xyz[2]};
        if (xyz[0] != b->GetX() || xyz[1] != b->GetY() || xyz[2] != b->GetZ()) {
            m_Plan.blocks.push_back({b, xyz[0], xyz[1], xyz[2]});
            m_S.objectsMoved.push_back(info.label);
        }
    }
    if (n.mesh >= 0) {
        if (static_cast<std::size_t>(n.mesh) >= m_M.meshes.size())
            Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
        if (info.mesh >= 0 && info.mesh != n.mesh)
            Refuse(info.label + " is in the glTF twice with different meshes (made single user in Blender?): "
                                "keep one");
        info.mesh = n.mesh;
    }
}

void CGltfNodeMapper::ClaimKeep(int piece, int node)
{
    if (!m_KeepNodes.emplace(piece, node).second)
        Refuse("\"" + m_M.nodes[static_cast<std::size_t>(node)].name +
               "\" is in the glTF twice (duplicated in Blender?): delete the copy");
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
