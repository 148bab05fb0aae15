#include "CPlanCache.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CRenderGeneration.h"

CPlanCache::Key CPlanCache::MakeKey(const CBfp* track, const CBfpKeep* keep, const CBfp* free,
                                    const CPlanOptions& options)
{
    Key k;
    k.generation = CRenderGeneration::Current();
    k.track = track;
    k.keep = keep;
    k.free = free;
    k.options = options;
    if (keep) {
        const bool flags[] = {keep->m_ShowAI,          keep->m_ShowTrack,     keep->m_ShowBestLine,
                              keep->m_ShowOvertakingLine, keep->m_ShowPassingLine, keep->m_ShowPit,
                              keep->m_ShowHeightMap,   keep->m_ShowAsWatermark, keep->m_ShowWalls,
                              keep->m_ShowNumbers};
        for (unsigned i = 0; i < sizeof flags / sizeof flags[0]; ++i)
            if (flags[i])
                k.keepFlags |= 1u << i;
    }
    for (const CBfp* bfp : {track, free})
        if (bfp)
            for (int m = 0; m < bfp->GetModelCount(); ++m)
                k.visible.push_back(bfp->GetModel(m) && bfp->GetModel(m)->m_Visible);
    return k;
}

const CPlanDrawing& CPlanCache::Get(const CBfp* track, const CBfpKeep* keep, const CBfp* free,
                                    const CPlanOptions& options, const CPlanDrawing::UnknownTypeHandler& unknown)
{
    Key key = MakeKey(track, keep, free, options);
    if (!m_Built || !(key == m_Key)) {
        m_Drawing.Build(track, keep, free, options, unknown);
        m_Key = std::move(key);
        m_Built = true;
        ++m_Builds;
    }
    return m_Drawing;
}
