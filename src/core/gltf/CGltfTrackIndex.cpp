/*
 * Builds a flat table of every sub-object of every track model, with per-model start offsets in
 * m_FirstSub so that SubOf can turn (model, sub) into a table index. It also lists the placements
 * found by walking each visible model's blocks. Placements are deduplicated through m_PlacementAt,
 * which Find uses to look them up by (model, block, sub-object).
 */
#include "CGltfTrackIndex.h"

#include "CBfp.h"
#include "CGltfExport.h"
#include "CGltfIdentity.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"

#include <algorithm>
#include <string>
#include <unordered_map>

CGltfTrackIndex::CGltfTrackIndex(CBfp& track) : m_Track(track)
{
    // The ordinal counts across all models, so each sub-object of the track gets its own key.
    int ordinal = 0;
    for (int i = 0; i < m_Track.GetModelCount(); ++i) {
        CM3d* model = m_Track.GetModel(i);
        // An offset is pushed even for a null model, so m_FirstSub keeps one entry per model
        // index.
        m_FirstSub.push_back(static_cast<int>(m_Subs.size()));
        for (int s = 0; model && s < model->m_SubObjects.GetCount(); ++s) {
            SubInfo info;
            info.model = i;
            info.index = s;
            info.key = CGltfIdentity::SubObjectKey(ordinal++);
            info.sub = model->m_SubObjects.At<CM3dSubObject>(s);
            info.label = std::string(CGltfExport::GroupName(i)) + "/" + CGltfExport::NameText(info.sub->GetName());
            m_Subs.push_back(info);
        }
        // Hidden or null models keep their sub-objects in the table but get no placements.
        if (!model || !model->m_Visible)
            continue;
        std::unordered_map<const CM3dSubObject*, int> position;
        for (int s = 0; s < model->m_SubObjects.GetCount(); ++s)
            position.emplace(model->m_SubObjects.At<CM3dSubObject>(s), s);
        for (int k = 0; k < model->m_Blocks.GetCount(); ++k)
            for (const CM3dSubObject* sub : model->m_Blocks.At<CM3dInfo>(k)->GetPlacedSubObjects()) {
                auto at = position.find(sub);
                const int s = at == position.end() ? -1 : at->second;
                // This skips sub-objects that are not in this model or have no vertices, and
                // emplace fails on a repeated (model, block, sub), so each placement is listed
                // once.
                if (s >= 0 && std::min<int>(sub->m_Vertices.GetCount(), sub->m_VertexCount) > 0 &&
                    m_PlacementAt.emplace(std::array<int, 3>{i, k, s}, m_Placements.size()).second)
                    m_Placements.push_back(Placement{i, k, s, {}});
            }
    }
    // A placement is named as the object tree shows its block ("[N]" under
    // "Object Info") where its sub-object has several.
    std::vector<int> placed(m_Subs.size(), 0);
    // A sub-object placed by blocks 2 and 5 counts 2, so both of its labels get a block suffix.
    for (const Placement& p : m_Placements)
        ++placed[static_cast<std::size_t>(SubOf(p.model, p.sub))];
    for (Placement& p : m_Placements) {
        const std::size_t s = static_cast<std::size_t>(SubOf(p.model, p.sub));
        p.several = placed[s] > 1;
        p.label = m_Subs[s].label + (p.several ? " (block " + std::to_string(p.block) + ")" : std::string());
    }
}

std::string CGltfTrackIndex::Placement::NamedAs(const std::string& blenderName) const
{
    if (blenderName.empty())
        return label;
    // Drops the " (block N)" suffix so the block number can follow the object name instead.
    const std::string object = several ? label.substr(0, label.rfind(" (block ")) : label;
    return blenderName + " (" + object + (several ? ", block " + std::to_string(block) : std::string()) + ")";
}

CGltfTrackIndex::Placement* CGltfTrackIndex::Find(int model, int block, int sub)
{
    auto found = m_PlacementAt.find({model, block, sub});
    return found == m_PlacementAt.end() ? nullptr : &m_Placements[found->second];
}
