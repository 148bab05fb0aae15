#pragma once

#include "CDisplayItem.h"

#include <cstdint>

class CByteReader;
class CByteWriter;

// Attributes of one AI section (one point of each AI line): four bytes and a
// 32-bit value, none of them interpreted.
class CAIItem : public CDisplayItem {
public:
    CAIItem() : CDisplayItem(kAIItem) {}
    CAIItem(const CAIItem& other) = default;
    CAIItem& operator=(const CAIItem&) = default;

    // Four bytes, then a 32-bit word (8 bytes).
    void Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    static constexpr int kFileSize = 8;

    std::uint8_t m_Bytes[4] = {0, 0, 0, 0};
    std::uint32_t m_Value = 0;
};
