#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

class CBfp;
class CM3dSubObject;

// The track's objects as the export wrote them: every sub-object with the
// key of its vertex ids, and every placement (model, block, sub-object) the
// export made a node of. The import marks here what the glTF has of them.
class CGltfTrackIndex {
public:
    // A sub-object of the track and the glTF mesh that claims it.
    struct SubInfo {
        int model = 0, index = 0, key = 0;
        CM3dSubObject* sub = nullptr;
        std::string label; // "Role/name"
        int mesh = -1;     // glTF mesh claiming it
    };
    // A node of the export: a block placing a sub-object.
    struct Placement {
        int model, block, sub;
        std::string label; // "Role/name", with "(block N)" when the sub-object is placed more than once
        int node = -1;     // the node of the glTF that stands for it
        bool seen = false;
        bool several = false; // its sub-object is placed more than once

        // The placement as the object named blenderName in Blender stands
        // for it: "HOUSE0.001 (Objects/HOUSE0, block 2)"; the label when
        // the name is empty.
        std::string NamedAs(const std::string& blenderName) const;
    };

    explicit CGltfTrackIndex(CBfp& track);

    CBfp& Track() const { return m_Track; }
    std::vector<SubInfo>& Subs() { return m_Subs; }
    std::vector<Placement>& Placements() { return m_Placements; }
    // The sub-object sub of model.
    SubInfo& Sub(int model, int sub) { return m_Subs[static_cast<std::size_t>(SubOf(model, sub))]; }
    const SubInfo& SubOfPlacement(const Placement& p) const
    {
        return m_Subs[static_cast<std::size_t>(SubOf(p.model, p.sub))];
    }
    // The placement of sub by block of model; null when the export made
    // none.
    Placement* Find(int model, int block, int sub);

private:
    int SubOf(int model, int sub) const { return m_FirstSub[static_cast<std::size_t>(model)] + sub; }

    CBfp& m_Track;
    std::vector<SubInfo> m_Subs;
    std::vector<int> m_FirstSub;
    std::vector<Placement> m_Placements;
    std::map<std::array<int, 3>, std::size_t> m_PlacementAt; // (model, block, sub-object) -> placement
};
