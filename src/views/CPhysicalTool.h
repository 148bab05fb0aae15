#pragma once

#include "CTool.h"

// Moves the keep file's physical points.
class CPhysicalTool : public CTool {
public:
    CPhysicalTool() : CTool(5) {}

protected:
    CZelkaEditorDoc::PointKinds Candidates(const CZelkaEditorDoc& doc) const override;
};
