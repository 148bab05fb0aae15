#pragma once

#include "CFileItem.h"

#include <cstdint>
#include <string>
#include <vector>

// A car's damage file: a flat list of 16-bit values, no header.
class CDam : public CFileItem {
public:
    CDam() : CFileItem(kDam) {}
    ~CDam() override;

    // Reads the file; false with the reason in error when it cannot be read.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Every whole 16-bit value of the data; an odd last byte is not read.
    void LoadFromBuffer(const std::vector<std::uint8_t>& data);

    // "Damage Data %d" under entry, and under that "[%d] %d (0x%x)" per value.
    void FillTree(TreeEntry entry, ITreeSink& tree) override;
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    int GetCount() const { return static_cast<int>(m_Values.size()); }

    // All values of the file, however many.
    std::vector<std::int32_t> m_Values;
};
