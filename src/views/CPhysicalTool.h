#pragma once

#include "CTool.h"

// Moves the keep file's physical points.
class CPhysicalTool : public CTool {
public:
    CPhysicalTool() : CTool(5) {}
    void OnButtonDown(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnButtonUp(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnMove(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;

    int m_Moving = 0;
};
