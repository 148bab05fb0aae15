#include "CWallLineTool.h"

#include "CBfpKeep.h"
#include "CWall.h"
#include "CZelkaEditorDoc.h"

void CWallLineTool::OnButtonDown(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    BeginSelect();
    if (doc->m_Keep && doc->m_Keep->m_ShowWalls)
        if (const CWall* wall = doc->m_Keep->m_Walls.At<CWall>(0)) {
            const double px = PlanX(doc, x), py = PlanY(doc, y);
            for (int i = 0; i < wall->m_Points.GetCount(); ++i)
                Test(doc, wall->m_Points.At<CVertex>(i), px, py);
        }
    m_Moving = 1;
    BeginMove(doc, x, y);
}

void CWallLineTool::OnMove(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    if (m_Moving)
        MoveSelected(doc, x, y);
}

void CWallLineTool::OnButtonUp(CZelkaEditorDoc* doc, unsigned, int, int)
{
    m_Moving = 0;
    EndMove(doc);
}
