/*
 * Keeps the four plan parts up to date by drawing each again only when its key has changed. Update
 * walks the parts in order and builds a key for each. Each part starts with the pen the previous
 * one ended with, so a part recorded again with a different last pen also changes the next parts'
 * keys. During a drag the moving point's primitives go into a separate drawing, recorded on every
 * call.
 */
#include "CPlanCache.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CRenderGeneration.h"

CPlanCache::Key CPlanCache::ModelsKey(const CBfp* bfp, const CPlanOptions& options, const CPen2D& startPen)
{
    Key k;
    k.generation = CRenderGeneration::Current();
    k.data = bfp;
    k.options = options;
    k.startPen = startPen;
    // Null models count as hidden, and a change in the model count changes the key's length and so
    // its equality.
    if (bfp)
        for (int m = 0; m < bfp->GetModelCount(); ++m)
            k.visible.push_back(bfp->GetModel(m) && bfp->GetModel(m)->m_Visible);
    return k;
}

CPlanCache::Key CPlanCache::KeepKey(const CBfpKeep* keep, const CPlanOptions& options, const CPen2D& startPen,
                                    const CVertex* moving)
{
    Key k;
    k.generation = CRenderGeneration::KeepCurrent();
    k.data = keep;
    // Only the origin matters to the keep data.
    k.options.x0 = options.x0;
    k.options.y0 = options.y0;
    k.startPen = startPen;
    k.moving = moving;
    if (keep) {
        // Packs the ten view flags into bits 0 to 9 in this fixed order, so any flag change gives
        // a different key.
        const bool flags[] = {
            keep->m_ShowAI,          keep->m_ShowTrack,  keep->m_ShowBestLine,  keep->m_ShowOvertakingLine,
            keep->m_ShowPassingLine, keep->m_ShowPit,    keep->m_ShowHeightMap, keep->m_ShowAsWatermark,
            keep->m_ShowWalls,       keep->m_ShowNumbers};
        for (unsigned i = 0; i < sizeof flags / sizeof flags[0]; ++i)
            if (flags[i])
                k.keepFlags |= 1u << i;
    }
    return k;
}

bool CPlanCache::KeepPartValid(const Key& built, const Key& now)
{
    // Recorded without the moving point, a part stays good for as long as
    // only that point moves.
    if (!built.SameBut(now))
        return false;
    // Valid when nothing changed, or when the keep counter moved only through moves of the point
    // this part was recorded without.
    return built.generation == now.generation || CRenderGeneration::KeepOnlyMoved(built.generation, built.moving);
}

void CPlanCache::Update(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
                        const CPlanDrawing::UnknownTypeHandler& unknown, const CVertex* moving)
{
    // Without keep data no point can move, so neither the keep keys nor the moving drawing see
    // one.
    if (!keep)
        moving = nullptr;
    m_MovingPoint = moving;
    CPen2D pen;
    for (int i = 0; i < kParts; ++i) {
        Part& part = m_Parts[i];
        const bool keepPart = i == kHeightMap || i == kKeepLines;
        // The pen is the previous part's last pen; for part 0 it is the default pen.
        Key key = keepPart ? KeepKey(keep, options, pen, moving) : ModelsKey(i == kTrack ? track : free, options, pen);
        const bool valid = part.built && (keepPart ? KeepPartValid(part.key, key)
                                                   : part.key.generation == key.generation && part.key.SameBut(key));
        if (!valid) {
            // Track and free parts get only their own file; the other two slots stay null.
            if (i == kTrack || i == kFree)
                part.drawing.Build(i == kTrack ? track : nullptr, nullptr, i == kFree ? free : nullptr, options,
                                   unknown, pen);
            else if (keep)
                part.drawing.BuildKeep(*keep, options,
                                       i == kHeightMap ? CPlanDrawing::kHeightMap : CPlanDrawing::kLinesAndWalls,
                                       moving, CPlanDrawing::Moving::Without, unknown, pen);
            else
                part.drawing.Build(nullptr, nullptr, nullptr, options, unknown, pen);
            part.key = std::move(key);
            part.built = true;
            // One counter for all parts, so every recording gets a serial no part has had before.
            part.serial = ++m_Serial;
            ++m_Builds;
        }
        pen = part.drawing.LastPen();
    }
    // Rebuilt even when no part changed, starting with the pen the keep parts start with.
    m_Moving.Clear();
    if (moving)
        m_Moving.BuildKeep(*keep, options, CPlanDrawing::kAllKeep, moving, CPlanDrawing::Moving::Only, nullptr,
                           m_Parts[kTrack].drawing.LastPen());
}

void CPlanCache::Paint(IPainter2D& painter) const
{
    for (const Part& part : m_Parts)
        part.drawing.Paint(painter);
}

std::size_t CPlanCache::SegmentCount() const
{
    std::size_t n = 0;
    for (const Part& part : m_Parts)
        n += part.drawing.SegmentCount();
    return n;
}

std::vector<int> CPlanCache::AllSegments() const
{
    std::vector<int> all;
    for (const Part& part : m_Parts) {
        std::vector<int> some = part.drawing.AllSegments();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

void CPlanCache::Invalidate()
{
    // Keys are kept, but the cleared flag makes the next Update record every part again.
    for (Part& part : m_Parts)
        part.built = false;
}
