#pragma once

#include "CTool.h"

// Moves the points of one or two of the keep file's AI lines (the racing
// line, the overtaking line, the back markers line, or both walls of the
// road).
class CBestLineTool : public CTool {
public:
    CBestLineTool(int type, int firstLine, int secondLine)
        : CTool(type), m_SecondLine(secondLine), m_FirstLine(firstLine)
    {
    }

    int m_SecondLine; // -1: none
    int m_FirstLine;

protected:
    CZelkaEditorDoc::PointKinds Candidates(const CZelkaEditorDoc& doc) const override;
};
