#pragma once

#include "CTool.h"

// Moves the points of the keep file's boundary (its first wall).
class CWallLineTool : public CTool {
public:
    CWallLineTool() : CTool(1) {}

protected:
    CZelkaEditorDoc::PointKinds Candidates(const CZelkaEditorDoc& doc) const override;
};
