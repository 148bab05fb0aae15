#pragma once

#include "CDisplayItem.h"

#include <cstdint>

// One pair of 16-bit values of a run in the physical section's block tables,
// in the order read.
class CDataPair : public CDisplayItem {
public:
    CDataPair() : CDisplayItem(kDataPair) {}
    CDataPair(int c, int d)
        : CDisplayItem(kDataPair), m_C(static_cast<std::uint16_t>(c)), m_D(static_cast<std::uint16_t>(d))
    {
    }

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    std::uint16_t m_C = 0;
    std::uint16_t m_D = 0;
};
