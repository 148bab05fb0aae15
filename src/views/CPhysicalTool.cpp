/*
 * Offers physical points only when a keep is loaded and showing its height map.
 */
#include "CPhysicalTool.h"

#include "CBfpKeep.h"

CZelkaEditorDoc::PointKinds CPhysicalTool::Candidates(const CZelkaEditorDoc& doc) const
{
    CZelkaEditorDoc::PointKinds kinds;
    kinds.physical = doc.m_Keep && doc.m_Keep->m_ShowHeightMap;
    return kinds;
}
