#pragma once

#include "CDisplayItem.h"
#include "CVector.h"

// One line of a keep file: an AI, pit, extra or stall line, or the boundary.
// The keep file fills its tree branch.
class CWall : public CDisplayItem {
public:
    CWall() : CDisplayItem(kWall) {}

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    int GetCount() const { return m_Points.GetCount(); }

    // The line's points (CVertex), owned.
    CVector m_Points{kVertex};
};
