#include "CBestLineTool.h"

#include "CBfpKeep.h"
#include "CWall.h"
#include "CZelkaEditorDoc.h"

void CBestLineTool::TestLine(CZelkaEditorDoc* doc, int position, double px, double py)
{
    const CWall* line = doc->m_Keep->m_Lines.At<CWall>(position);
    if (!line)
        return;
    for (int i = 0; i < line->m_Points.GetCount(); ++i)
        Test(doc, line->m_Points.At<CVertex>(i), px, py);
}

void CBestLineTool::OnButtonDown(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    BeginSelect();
    if (doc->m_Keep && doc->m_Keep->m_ShowAI) {
        const double px = PlanX(doc, x), py = PlanY(doc, y);
        TestLine(doc, m_FirstLine, px, py);
        if (m_SecondLine != -1)
            TestLine(doc, m_SecondLine, px, py);
    }
    m_Moving = 1;
    BeginMove(doc, x, y);
}

void CBestLineTool::OnMove(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    if (m_Moving)
        MoveSelected(doc, x, y);
}

void CBestLineTool::OnButtonUp(CZelkaEditorDoc* doc, unsigned, int, int)
{
    m_Moving = 0;
    EndMove(doc);
}
