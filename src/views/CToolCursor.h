#pragma once

#include <QCursor>

// The plan view's cursor while an editing tool is current: a cross whose
// centre is the hot spot, with a sample of what the tool edits in the
// colour the plan draws it.
class CToolCursor {
public:
    // toolType as CTool::m_ToolType (0 racing line, 1 boundary, 2 back
    // markers line, 3 overtaking line, 4 road edges, 5 physical points).
    static QCursor ForTool(int toolType);
    // The colour the plan draws the points of that tool in.
    static QColor ToolColour(int toolType);
};
