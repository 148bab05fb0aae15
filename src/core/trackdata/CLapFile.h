#pragma once

#include "CDisplayItem.h"
#include "CVector.h"

#include <cstdint>
#include <string>
#include <vector>

class CLapItem;

// A lap recorded by the game: a 54-byte header and 400 samples.
class CLapFile : public CDisplayItem {
public:
    enum { kHeaderSize = 54, kRecordSize = 28, kRecordCount = 400 };

    CLapFile() : CDisplayItem(kLapFile) {}
    ~CLapFile() override;

    // Reads the file; false with the reason in error when it cannot be read.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Always gives 400 records; values beyond the end of the data are 0.
    void LoadFromBuffer(const std::vector<std::uint8_t>& data);

    // Adds "Lap File" under entry and one line per record under it; returns
    // the "Lap File" entry.
    TreeEntry FillTree(TreeEntry entry, ITreeSink& tree);
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    int GetCount() const { return m_Records.GetCount(); }
    CLapItem* GetRecord(int i) const;

    // Header values in file order; none is used.
    std::uint32_t m_Head0 = 0;
    std::uint32_t m_Head4 = 0;
    std::uint8_t m_Head8[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::uint16_t m_Head16 = 0;
    std::uint16_t m_Head18 = 0;
    std::uint8_t m_Head20 = 0;
    std::uint8_t m_Head21 = 0;
    std::uint16_t m_Head22 = 0;
    std::uint16_t m_Head24 = 0;
    std::uint32_t m_Head26 = 0;
    std::uint32_t m_Head30 = 0;
    std::uint32_t m_Head34 = 0;
    std::uint32_t m_Head38 = 0;
    std::uint32_t m_Head42 = 0;
    std::uint32_t m_Head46 = 0;
    std::uint32_t m_Head50 = 0;
    CVector m_Records{-1};
};
