#include "CPhysicalTool.h"

#include "CBfpKeep.h"
#include "CVertex.h"
#include "CZelkaEditorDoc.h"

void CPhysicalTool::OnButtonDown(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    BeginSelect();
    if (doc->m_Keep && doc->m_Keep->m_ShowHeightMap) {
        const double px = PlanX(doc, x), py = PlanY(doc, y);
        const CVector& points = doc->m_Keep->m_Points;
        for (int i = 0; i < points.GetCount(); ++i)
            Test(doc, points.At<CVertex>(i), px, py);
    }
    m_Moving = 1;
    BeginMove(doc, x, y);
}

void CPhysicalTool::OnMove(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    if (m_Moving)
        MoveSelected(doc, x, y);
}

void CPhysicalTool::OnButtonUp(CZelkaEditorDoc* doc, unsigned, int, int)
{
    m_Moving = 0;
    EndMove(doc);
}
