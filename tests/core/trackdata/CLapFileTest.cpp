/*
 * Tests CLapFile, which reads a 54-byte header and then 400 records of seven signed 32-bit words,
 * listing one tree row per record. Bytes missing from a short file read as zero, so every load
 * gives exactly 400 records.
 */
#include "CByteWriter.h"
#include "CLapFile.h"
#include "CLapItem.h"
#include "CMemoryTree.h"
#include "CSynthGame.h"
#include "CSynthShape.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CLapFileTest, ReadsHeaderAndRecords)
{
    CByteWriter out;
    // Header byte k holds k, so each header field's expected value shows its offset: bytes 0..3
    // give 0x03020100, and bytes 50..53 give 0x35343332.
    for (int i = 0; i < 54; ++i)
        out.WriteByte(i);
    for (int i = 0; i < 400; ++i)
        for (int w = 0; w < 7; ++w)
            out.WriteS32(w == 0 ? -65535 * i : i * 10 + w);
    CLapFile lap;
    lap.LoadFromBuffer(out.Data());
    EXPECT_EQ(lap.m_Head0, 0x03020100u);
    EXPECT_EQ(lap.m_Head20, 20);
    EXPECT_EQ(lap.m_Head50, 0x35343332u);
    ASSERT_EQ(lap.GetCount(), 400);
    EXPECT_DOUBLE_EQ(lap.GetRecord(3)->GetX(), -3.0);
    EXPECT_EQ(lap.GetRecord(399)->m_W[6], 3996);

    CMemoryTree tree;
    TreeEntry e = lap.FillTree(tree.GetRootEntry(), tree);
    EXPECT_EQ(tree.GetText(e), "Lap File");
    EXPECT_EQ(tree.GetParent(e), tree.GetRootEntry());
    std::vector<TreeEntry> rows = tree.GetChildren(e);
    ASSERT_EQ(rows.size(), 400u);
    // Row 2 prints the raw words: -65535 * 2 = -131070, then 2 * 10 + w for w = 1..6.
    EXPECT_EQ(tree.GetText(rows[2]), "[2] -131070 21 22 23 24 25 26");
    EXPECT_EQ(tree.GetImage(rows[2]), 1);
}

TEST(CLapFileTest, ShortFilesStillGive400RecordsWithZeros)
{
    // The sizes are an empty file, a file cut inside the header, and a header with three whole
    // 28-byte records plus 5 bytes of a fourth.
    for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(54 + 28 * 3 + 5)}) {
        std::vector<std::uint8_t> data(size, 0x11);
        CLapFile lap;
        lap.LoadFromBuffer(data);
        ASSERT_EQ(lap.GetCount(), 400) << size;
        EXPECT_EQ(lap.GetRecord(399)->m_W[0], 0) << size;
        if (size > 54 + 28 * 3) {
            // Record 2 is read whole from 0x11 bytes; record 3's second word has only one of its
            // four bytes present.
            EXPECT_EQ(lap.GetRecord(2)->m_W[6], 0x11111111);
            EXPECT_EQ(lap.GetRecord(3)->m_W[1], 0) << "a value cut short reads as 0";
        }
    }
}

TEST(CLapFileTest, SyntheticLapFollowsTheOval)
{
    CLapFile lap;
    ASSERT_TRUE(lap.Load(CSynthGame::LapFile(CTestFiles::SharedGame(), "Demo")));
    for (int i = 0; i < lap.GetCount(); i += 50) {
        double x, y, dx, dy;
        // Every 50th record must lie within half a road width of the synthetic centre line at
        // fraction i / 400 of the lap.
        CSynthShape::CenterLine(i / 400.0, x, y, dx, dy);
        EXPECT_LT(std::hypot(lap.GetRecord(i)->GetX() - x, lap.GetRecord(i)->GetY() - y), CSynthShape::kHalfRoadWidth)
            << i;
    }
}
