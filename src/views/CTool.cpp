/*
 * Mouse handling shared by the plan tools. Button down scans the document's candidate points for
 * the one nearest the cursor. While the button is held, that point is moved through the command
 * history inside a drag scope. Button up closes the scope and repaints. m_DragDocument and m_Drag
 * are set together in BeginMove and cleared by EndMove, Drop, Abandon and the start of the next
 * BeginMove.
 */
#include "CTool.h"

#include "CCommandStack.h"
#include "CDialogRunner.h"
#include "CMovePointCommand.h"
#include "CPointEditorSpecial.h"
#include "CVertex.h"
#include "CZelkaEditorDoc.h"

#include <QApplication>
#include <QDialog>

#include <cmath>

// Logical coordinates are turned into plan coordinates around the document's origin, with y
// flipped. With origin (1000, 1000), logical (1100, 900) becomes plan (100, 100).
double CTool::PlanX(const CZelkaEditorDoc* doc, int x) { return static_cast<double>(x - doc->m_X0); }
double CTool::PlanY(const CZelkaEditorDoc* doc, int y) { return static_cast<double>(doc->m_Y0 - y); }

void CTool::Test(CZelkaEditorDoc* doc, CVertex* point, double px, double py)
{
    if (!point)
        return;
    const double dx = point->m_X - px, dy = point->m_Y - py;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The comparison is strict, so on a tie the point tested first stays selected.
    if (d < m_BestDistance) {
        m_BestDistance = d;
        doc->m_SelectedPoint = point;
        m_OwnSelection = true;
        // A point picked here carries no selection offset.
        doc->m_SelectedX = doc->m_SelectedY = doc->m_SelectedZ = 0.0;
    }
}

void CTool::OnButtonDown(CZelkaEditorDoc* doc, unsigned, int x, int y)
{
    BeginSelect();
    const double px = PlanX(doc, x), py = PlanY(doc, y);
    doc->ForEachPoint(Candidates(*doc), [this, doc, px, py](CVertex* point, const CM3dInfo*) {
        Test(doc, point, px, py);
        return true;
    });
    BeginMove(doc, x, y);
}

void CTool::OnMove(CZelkaEditorDoc* doc, unsigned, int x, int y) { MoveSelected(doc, x, y); }

void CTool::OnButtonUp(CZelkaEditorDoc* doc, unsigned, int, int) { EndMove(doc); }

void CTool::Drop()
{
    m_Drag.reset();
    // Unlike Abandon, Drop repaints every view of the document once the drag has ended.
    if (m_DragDocument) {
        m_DragDocument->EndPointDrag();
        if (m_Moved)
            m_DragDocument->RefreshTreeTexts();
        // The plan views draw the whole picture again.
        m_DragDocument->UpdateAllViews();
    }
    m_DragDocument = nullptr;
}

void CTool::Abandon()
{
    m_Drag.reset();
    if (m_DragDocument) {
        m_DragDocument->EndPointDrag();
        if (m_Moved)
            m_DragDocument->RefreshTreeTexts();
    }
    m_DragDocument = nullptr;
}

void CTool::BeginMove(CZelkaEditorDoc* doc, int x, int y)
{
    // A drag left open by an earlier press is closed before anything new starts.
    m_Drag.reset();
    if (m_DragDocument)
        m_DragDocument->EndPointDrag();
    m_DragDocument = nullptr;
    if (!m_OwnSelection) {
        // Nothing of this tool's kind to take: an earlier selection (made
        // by another tool or in 3D) is not dragged along.
        if (doc->m_SelectedPoint) {
            doc->m_SelectedPoint = nullptr;
            doc->UpdateAllViews();
        }
        return;
    }
    m_PressX = x;
    m_PressY = y;
    m_Moved = false;
    m_DragDocument = doc;
    m_Drag = std::make_unique<CCommandStack::DragScope>(doc->Commands());
    doc->BeginPointDrag(doc->m_SelectedPoint);
}

void CTool::MoveSelected(CZelkaEditorDoc* doc, int x, int y)
{
    CVertex* point = doc->m_SelectedPoint;
    if (!point || doc != m_DragDocument)
        return;
    // A press with no movement adds no command, so a plain click selects without touching the
    // history.
    if (!m_Moved && x == m_PressX && y == m_PressY)
        return;
    m_Moved = true;
    // One drag step; the steps of one drag on one point merge into one
    // "Move Point" of the history.
    doc->Commands().Do(std::make_unique<CMovePointCommand>(point, PlanX(doc, x), PlanY(doc, y), point->m_Z));
    if (doc->MovingPoint() == point)
        doc->DraggedPointMoved();
    else
        doc->KeepDataChanged();
}

void CTool::EndMove(CZelkaEditorDoc* doc)
{
    if (m_DragDocument) {
        m_Drag.reset();
        m_DragDocument->EndPointDrag();
        m_DragDocument = nullptr;
        if (m_Moved)
            doc->RefreshTreeTexts();
    }
    // The views are repainted even when no drag was open, so a changed selection shows.
    doc->UpdateAllViews();
}

bool CTool::OnDoubleClick(CZelkaEditorDoc* doc, unsigned, int, int)
{
    // The second press of a double click is no drag.
    Drop();
    // A null document, or no selected point, gives false, and the view then handles the double
    // click itself.
    return doc && CPointEditorSpecial::EditSelectedPoint(*doc, QApplication::activeWindow());
}
