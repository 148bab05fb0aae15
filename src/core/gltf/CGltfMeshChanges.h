#pragma once

#include "CGltfPlan.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfTrackIndex.h"

#include <tiny_gltf.h>

#include <vector>

class CGltfImportSummary;

// Works out what a sub-object's mesh in the glTF changes of the stored
// sub-object: moved vertices and U/Vs, vertices added (extruded, or made
// anew), faces removed and added. The changes go into the plan, their
// counts into the summary.
class CGltfMeshChanges {
public:
    // zUp: read positions as CGltfUpAxis found them.
    CGltfMeshChanges(const tinygltf::Model& m, bool zUp, CGltfPlan& plan, CGltfImportSummary& summary);

    // info's sub-object against the glTF mesh info.mesh.
    void Add(const CGltfTrackIndex::SubInfo& info);

    // The track changed since the export (its digest differs): each object
    // the import changes is checked against what the export recorded of it
    // and named in the summary when it differs.
    void CheckChangesSince(bool check) { m_CheckSince = check; }

private:
    using Primitive = CGltfPrimitiveReader::Primitive;
    using Change = CGltfPlan::SubChange;

    bool Faces(const CGltfTrackIndex::SubInfo& info, const std::vector<Primitive>& prims,
               const std::vector<std::vector<int>>& gameIndex, Change& change);

    const tinygltf::Model& m_M;
    bool m_ZUp;
    CGltfPlan& m_Plan;
    CGltfImportSummary& m_S;
    bool m_CheckSince = false;
};
