#pragma once

#include "CTool.h"

// Moves the points of one or two lines of the keep file's lines list (the
// racing line, the overtaking line, the back markers line, or both edges
// of the road).
class CBestLineTool : public CTool {
public:
    CBestLineTool(int type, int firstLine, int secondLine)
        : CTool(type), m_SecondLine(secondLine), m_FirstLine(firstLine)
    {
    }
    void OnButtonDown(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnButtonUp(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;
    void OnMove(CZelkaEditorDoc* doc, unsigned flags, int x, int y) override;

    int m_SecondLine; // -1: none
    int m_FirstLine;
    int m_Moving = 0;

private:
    void TestLine(CZelkaEditorDoc* doc, int position, double px, double py);
};
