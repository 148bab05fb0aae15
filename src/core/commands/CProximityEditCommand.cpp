/*
 * Runs a proximity edit on a keep file's points or on every vertex of a track's models, and
 * records exactly which vertices moved. Do gathers all candidates, snapshots them in m_Changes,
 * hands the edit to CBfpKeep or CBfp, then keeps only the changed ones; Undo and Redo replay
 * those.
 */
#include "CProximityEditCommand.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CVertex.h"

CProximityEditCommand::CProximityEditCommand(CBfpKeep* keep, const CVertex& point, double x, double y, double z)
    : CCommand("Proximity Edit"), m_Keep(keep), m_From(CPointChanges::Get(point)), m_To{x, y, z}
{
}

CProximityEditCommand::CProximityEditCommand(CBfp* bfp, const CVertex& point, double x, double y, double z)
    : CCommand("Proximity Edit"), m_Bfp(bfp), m_From(CPointChanges::Get(point)), m_To{x, y, z}
{
}

bool CProximityEditCommand::Do()
{
    std::vector<CVertex*> candidates;
    // Each constructor sets only one of m_Keep and m_Bfp and leaves the other null, so exactly one
    // branch runs; a null target returns false before anything is captured.
    if (m_Keep) {
        const CVector& points = m_Keep->m_Points;
        candidates.reserve(static_cast<std::size_t>(points.GetCount()));
        for (int i = 0; i < points.GetCount(); ++i)
            candidates.push_back(points.At<CVertex>(i));
    } else if (m_Bfp) {
        for (int m = 0; m < m_Bfp->GetModelCount(); ++m) {
            const CM3d* model = m_Bfp->GetModel(m);
            for (int s = 0; s < model->m_SubObjects.GetCount(); ++s) {
                const CVector& vertices = model->m_SubObjects.At<CM3dSubObject>(s)->m_Vertices;
                for (int v = 0; v < vertices.GetCount(); ++v)
                    candidates.push_back(vertices.At<CVertex>(v));
            }
        }
    } else {
        return false;
    }
    m_Changes.Capture(std::move(candidates));
    // The edit gets a temporary vertex built from m_From, so its search is centred on the
    // coordinates recorded when the command was made, not on the live point.
    CVertex from(m_From.x, m_From.y, m_From.z);
    if (m_Keep)
        m_Keep->ProximityEdit(from, m_To.x, m_To.y, m_To.z);
    else
        m_Bfp->ProximityEdit(from, m_To.x, m_To.y, m_To.z);
    m_Changes.KeepChanged();
    // False when the edit moved no candidate, for example when no point lay near m_From.
    return !m_Changes.IsEmpty();
}
