#pragma once

#include "CZelkaEditorDoc.h"

#include <memory>

class CVertex;

// A plan-view editing tool. It gets the view's mouse in logical units of
// the plan; on button down it selects the nearest point of its kind, while
// the button is held it moves that point to the cursor, and a double click
// opens the point editor.
class CTool {
public:
    explicit CTool(int type) : m_ToolType(type) {}
    virtual ~CTool() = default;
    // Ends a drag still open (the tool is dropped while the button is
    // down); the document must still exist.
    void Drop();
    // The button goes down: the nearest of the tool's points is selected
    // and a drag starts; with none, nothing is selected.
    void OnButtonDown(CZelkaEditorDoc* doc, unsigned flags, int x, int y);
    void OnButtonUp(CZelkaEditorDoc* doc, unsigned flags, int x, int y);
    void OnMove(CZelkaEditorDoc* doc, unsigned flags, int x, int y);
    // The "Points Editor" on the document's selected point; true when the
    // editor was shown (it has taken the mouse: any drag is over).
    // Ends an open drag without drawing anything (the tool's view is going).
    void Abandon();
    virtual bool OnDoubleClick(CZelkaEditorDoc* doc, unsigned flags, int x, int y);

    // 0 racing line, 1 boundary, 2 back markers line, 3 overtaking line,
    // 4 road edges, 5 physical points.
    int m_ToolType;

protected:
    // The points this tool picks from, as the document's drawing shows
    // them now.
    virtual CZelkaEditorDoc::PointKinds Candidates(const CZelkaEditorDoc& doc) const = 0;

    // Starts a selection: the best distance so far is reset.
    void BeginSelect()
    {
        m_BestDistance = 1000000000.0;
        m_OwnSelection = false;
    }
    // Selects point when it is strictly nearer to the cursor's plan point
    // (px, py) than every point tested before.
    void Test(CZelkaEditorDoc* doc, CVertex* point, double px, double py);
    // The cursor's plan point.
    static double PlanX(const CZelkaEditorDoc* doc, int x);
    static double PlanY(const CZelkaEditorDoc* doc, int y);
    // Ends the selection the button went down with at (x, y): when it found
    // a point, a drag starts whose steps make one undo step of the
    // document's history; when it found none, nothing is selected and
    // nothing moves.
    void BeginMove(CZelkaEditorDoc* doc, int x, int y);
    // While dragging: once the mouse has left the point where the button
    // went down, the selected point goes to the cursor's plan point and
    // every view of the document is updated.
    void MoveSelected(CZelkaEditorDoc* doc, int x, int y);
    void EndMove(CZelkaEditorDoc* doc);

    double m_BestDistance = 1000000000.0;
    // This tool's last button down selected the point (a keep-file point,
    // so only the keep data's drawing needs recording again).
    bool m_OwnSelection = false;
    // The document whose history holds the open drag, and the drag.
    CZelkaEditorDoc* m_DragDocument = nullptr;
    std::unique_ptr<CCommandStack::DragScope> m_Drag;
    // Where the button went down, and whether the mouse has left it since.
    int m_PressX = 0, m_PressY = 0;
    bool m_Moved = false;
};
