#pragma once

#include "CGltfTrackIndex.h"
#include "CGltfTransform.h"

#include <tiny_gltf.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class CGltfImportSummary;
class CGltfModelEdit;
class CGltfPlan;
class CM3dInfo;
class CM3dSubObject;

// Maps the nodes of the glTF's scene to the track: by the ids in their
// extras (else by name) to the placements of the track index, whose moved
// blocks go into the plan, and to the pieces of the keep file. Each
// placement's node gives its sub-object's mesh (SubInfo::mesh).
//
// A placement on several nodes is a copy (Shift+D or Alt+D in Blender) when
// their meshes are the same: the node still at the block's position is the
// original (else the first by Blender's names, NAME before NAME.001), each
// other one a new block, a copy of the original's at the node's position.
// Nodes with parts of its mesh are a separated object, refused; a node left
// without faces beside those with them is not the object (its faces were
// separated into another). A copy whose mesh differs, and a mesh without
// ids under one of the track's model groups, become a new sub-object of
// the model placed by a new block (CGltfNewObject), taken as Blender shows
// it: the object's turn and size (a parent inverse that Ctrl+P keeps
// included) go into its vertices. A mesh without ids outside the groups is
// named as not imported. Messages name a placement as Blender shows its
// object: "HOUSE0.001 (Objects/HOUSE0, block 2)".
//
// A node is placed by its whole transform in the game's axes (its parents'
// included, the root's turn taken off), so a file without the track's root
// and groups (Blender's "Limit to Selected Objects", which bakes the root's
// turn into each node) places its nodes all the same.
class CGltfNodeMapper {
public:
    // zUp: the file holds Blender's Z-up axes (CGltfUpAxis).
    CGltfNodeMapper(const tinygltf::Model& m, bool zUp, CGltfTrackIndex& index, CGltfPlan& plan,
                    CGltfImportSummary& summary);

    void Run(const tinygltf::Scene& scene);

    // The keep file's pieces found: line position, -1 the physical mesh,
    // -2 the boundary -> node.
    const std::map<int, int>& KeepNodes() const { return m_KeepNodes; }
    // Whether the scene has the export's root node.
    bool HasRoot() const { return m_HasRoot; }
    // Once the plan's model edits are finished (blocks removed too): the
    // summary's lines of the objects added with their blocks' positions.
    void NameNewBlocks();

    // The track changed since the export (its digest differs): each object
    // the import changes is checked against what the export recorded of it
    // and named in the summary when it differs.
    void CheckChangesSince(bool check) { m_CheckSince = check; }

private:
    void Node(int index);
    void Place(int node, int model, int block, int sub);
    // A placement found on several nodes: parts of it, or copies.
    void PlaceWithCopies(CGltfTrackIndex::Placement& placement, const std::vector<int>& claimed);
    bool HasFaces(int node) const;
    void AddCopy(int node, const CGltfTrackIndex::Placement& placement, int original);
    // Meshes read as label's (named in refusals).
    bool SameMesh(int a, int b, const std::string& label) const;
    // A new sub-object of model made of node's mesh, placed by a copy of
    // block; its header values from templateSub.
    void AddObject(int node, int model, const CM3dInfo& block, const CM3dSubObject& templateSub,
                   const std::string& label);
    // A mesh node without ids: a new object of the model of the group it
    // is under, named as not imported when it is under none.
    void AddNewMesh(int node);
    void RefuseTurned(int node, const std::string& label) const;
    // The node's position in whole units; false outside a block's range.
    bool Rounded(int node, std::array<int, 3>& xyz) const;
    std::array<int, 3> Position(int node, const std::string& label) const;
    void ClaimKeep(int piece, int node);
    static bool AtExport(const tinygltf::Node& node, const CM3dInfo& block);
    void FallBackByName();
    std::set<int> IdsOfMesh(int mesh, int key, const std::string& label) const;
    std::string NodeName(int node) const { return "\"" + m_M.nodes[static_cast<std::size_t>(node)].name + "\""; }

    const tinygltf::Model& m_M;
    bool m_ZUp;
    CGltfTrackIndex& m_Index;
    CGltfPlan& m_Plan;
    CGltfImportSummary& m_S;
    bool m_CheckSince = false;
    std::vector<CGltfTransform> m_Game; // each node's transform in the game's axes
    std::vector<int> m_ParentOf;        // each node's parent in the scene, -1 none
    std::map<int, int> m_GroupModel;    // group node -> its model
    // Each object added: the summary's line up to its block's position,
    // the edit of its model, the how-many-th it adds there.
    struct Added {
        std::string line;
        CGltfModelEdit* edit;
        int k;
    };
    std::vector<Added> m_Added;
    std::map<int, int> m_MeshUsers; // mesh -> nodes of the scene using it
    std::vector<int> m_Unnamed;     // nodes with a mesh and without ids
    int m_Identified = 0;
    bool m_HasRoot = false;
    std::map<CM3dInfo*, std::array<int, 3>> m_BlockMoves;
    std::map<int, int> m_KeepNodes;
    std::map<std::size_t, std::vector<int>> m_Claims; // placement -> nodes with its ids
};
