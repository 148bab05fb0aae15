/*
 * Offers only boundary points, and only while the keep file shows its walls.
 */
#include "CWallLineTool.h"

#include "CBfpKeep.h"

CZelkaEditorDoc::PointKinds CWallLineTool::Candidates(const CZelkaEditorDoc& doc) const
{
    CZelkaEditorDoc::PointKinds kinds;
    kinds.boundary = doc.m_Keep && doc.m_Keep->m_ShowWalls;
    return kinds;
}
