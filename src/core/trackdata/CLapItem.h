#pragma once

#include "CDisplayItem.h"

#include <cstdint>
#include <string>

class CByteReader;

// One sample of a recorded lap: seven 32-bit values. w1 and w2 are the plan
// position x and y in units of 1/65535; the others are kept as read.
class CLapItem : public CDisplayItem {
public:
    CLapItem() : CDisplayItem(kLapItem) {}

    void Read(CByteReader& in);
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    double GetX() const { return m_W[0] / 65535.0; }
    double GetY() const { return m_W[1] / 65535.0; }
    // "[%d] %d %d %d %d %d %d %d"
    std::string GetLabel(int index) const;

    std::int32_t m_W[7] = {0, 0, 0, 0, 0, 0, 0};
};
