#pragma once

#include "CTool.h"

// Moves the points of the keep file's boundary (its first wall).
class CWallLineTool : public CTool {
public:
    CWallLineTool() : CTool(1) {}
    void OnButtonDown(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnButtonUp(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnMove(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;

    int m_Moving = 0;
};
