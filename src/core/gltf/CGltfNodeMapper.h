#pragma once

#include "CGltfTrackIndex.h"

#include <tiny_gltf.h>

#include <array>
#include <map>
#include <string>
#include <vector>

class CGltfImportSummary;
class CGltfPlan;
class CM3dInfo;

// Maps the nodes of the glTF's scene to the track: by the ids in their
// extras (else by name) to the placements of the track index, whose moved
// blocks go into the plan, and to the pieces of the keep file. Each
// placement's node gives its sub-object's mesh (SubInfo::mesh).
class CGltfNodeMapper {
public:
    CGltfNodeMapper(const tinygltf::Model& m, CGltfTrackIndex& index, CGltfPlan& plan, CGltfImportSummary& summary);

    void Run(const tinygltf::Scene& scene);

    // The keep file's pieces found: line position, -1 the physical mesh,
    // -2 the boundary -> node.
    const std::map<int, int>& KeepNodes() const { return m_KeepNodes; }

private:
    void Node(int index);
    void Place(int node, int model, int block, int sub);
    void ClaimKeep(int piece, int node);
    void FallBackByName();
    std::string NodeName(const tinygltf::Node& n) const { return "\"" + n.name + "\""; }

    const tinygltf::Model& m_M;
    CGltfTrackIndex& m_Index;
    CGltfPlan& m_Plan;
    CGltfImportSummary& m_S;
    std::vector<int> m_Unnamed; // nodes with a mesh and without ids
    int m_Identified = 0;
    std::map<CM3dInfo*, std::array<int, 3>> m_BlockMoves;
    std::map<int, int> m_KeepNodes;
};
