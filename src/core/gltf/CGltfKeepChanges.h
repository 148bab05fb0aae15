#pragma once

#include "CGltfIdentity.h"

#include <tiny_gltf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class CBfpKeep;
class CGltfImportSummary;
class CGltfPlan;
class CVector;
class CWall;

// Works out the moved points of the keep file's pieces in the glTF: the
// physical mesh, the AI and pit lane lines and the boundary. Points, faces
// and edges added or removed are named or refused: only moved points come
// back.
class CGltfKeepChanges {
public:
    // keepNodes: the pieces found (CGltfNodeMapper::KeepNodes).
    CGltfKeepChanges(const tinygltf::Model& m, bool zUp, CBfpKeep& keep, const std::map<int, int>& keepNodes,
                     CGltfPlan& plan, CGltfImportSummary& summary);

    void Run();

    // The track changed since the export (its digest differs): each object
    // the import changes is checked against what the export recorded of it
    // and named in the summary when it differs.
    void CheckChangesSince(bool check) { m_CheckSince = check; }

private:
    const tinygltf::Mesh* KeepMesh(int piece, const std::string& name);
    void CheckSince(int piece, const CVector& points, const std::string& name);
    void Physical();
    void Line(const std::string& name, const CWall& line, const std::vector<CGltfIdentity::Point>& points,
              const std::vector<std::pair<int, int>>& segments, int piece, bool raw);

    const tinygltf::Model& m_M;
    bool m_ZUp;
    CBfpKeep& m_Keep;
    const std::map<int, int>& m_KeepNodes;
    CGltfPlan& m_Plan;
    CGltfImportSummary& m_S;
    bool m_CheckSince = false;
};
