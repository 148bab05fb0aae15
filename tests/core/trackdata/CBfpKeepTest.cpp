// Reading, writing and listing keep files.

#include "CAIItem.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CDataPair.h"
#include "CFileIO.h"
#include "CKeepBytes.h"
#include "CMemorySettings.h"
#include "CMemoryTree.h"
#include "CPolygon.h"
#include "CReport.h"
#include "CSynthKeep.h"
#include "CSynthShape.h"
#include "CTestFiles.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"

#include "CCoreServicesTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Checks that CBfpKeep reads keep files built by CKeepBytes or CSynthKeep and writes them back
// byte for byte. This includes files whose size words, counts or block runs disagree with their
// data, files cut short, and files with randomly changed sizes. The builder exposes section
// offsets (aiStart, pitStart, cameraStart, boundaryStart), which the tests use to patch or cut
// bytes and to predict the positions in load messages. Other tests cover saving with a CReport,
// the view flags kept in settings, and the tree view that FillTree and Expand build on first
// expansion. ExpectRoundTrip loads bytes and requires Serialize to return them unchanged.
class KeepFileTest : public CCoreServicesTest {
protected:
    // Loads bytes and expects them to come back unchanged.
    void ExpectRoundTrip(CBfpKeep& keep, const std::vector<std::uint8_t>& bytes)
    {
        keep.LoadFromBuffer(bytes);
        EXPECT_EQ(keep.Serialize(), bytes);
    }
};

// A stall group with header word 1 = w and c points per line.
std::vector<std::uint16_t> StallGroup(int w, int c)
{
    // The layout is four header words (w, c, 0, 0), then c points of four words on each of three
    // lines, then c rows of four words. With c = 2 that is 4 + 24 + 8 = 36 words.
    std::vector<std::uint16_t> words = {static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(c), 0, 0};
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < c; ++i)
            words.insert(words.end(), {static_cast<std::uint16_t>(l), 0, static_cast<std::uint16_t>(i), 0});
    for (int r = 0; r < c; ++r)
        words.insert(words.end(), {1, 2, 3, 4});
    return words;
}

std::vector<std::string> Texts(const CMemoryTree& tree, TreeEntry e)
{
    std::vector<std::string> texts;
    // Collects the text of e's direct children in tree order, so a test can compare a whole branch
    // at once.
    for (TreeEntry c : tree.GetChildren(e))
        texts.push_back(tree.GetText(c));
    return texts;
}

} // namespace

TEST_F(KeepFileTest, SyntheticFilesRoundTripWithoutMismatch)
{
    // Both synthetic sizes must load with no message and no short read, and must serialize to the
    // same bytes.
    for (auto size : {CSynthModels::Size::Small, CSynthModels::Size::Large}) {
        std::vector<std::uint8_t> bytes = CSynthKeep::MakeKeepFile(size);
        CBfpKeep keep;
        ExpectRoundTrip(keep, bytes);
        EXPECT_TRUE(keep.LoadMessages().empty()) << keep.LoadMessages().front();
        EXPECT_FALSE(keep.m_ReadShort);
        EXPECT_EQ(keep.m_Lines.GetCount(), 10);
        // There is one item per AI section.
        EXPECT_EQ(keep.m_AIItems.GetCount(), keep.GetAISectionCount());
        EXPECT_GT(keep.m_StallGroupCount, 0);
        EXPECT_EQ(keep.m_Walls.GetCount(), 1);
        // The keep data lies on the synthetic track.
        EXPECT_LT(keep.m_Minimum.m_X, -CSynthShape::kRadiusX + 50);
        EXPECT_GT(keep.m_Maximum.m_X, CSynthShape::kRadiusX - 50);
    }
    EXPECT_EQ(CSynthKeep::MakeFreeFile(), std::vector<std::uint8_t>(4, 0));
}

TEST_F(KeepFileTest, BlockRunsEndWhereTheNextRecordStarts)
{
    // A run header (0xFFFF, 1) followed by 5002 pairs, to show where a run stops on length alone.
    std::vector<std::uint16_t> longRun = {0xFFFF, 1};
    for (int k = 0; k < 5002; ++k)
        longRun.insert(longRun.end(), {static_cast<std::uint16_t>(k % 100), 9});
    // A table holds numBlocks / 16 records, rounded down (32 gives 2, 40 gives 2, 48 gives 3). A
    // record whose first word is 0xFFFF starts a run of word pairs. The run ends at a pair whose
    // second word is 0xFCFC or whose first word is 0xFFFF, or after 5001 pairs, and that pair is
    // read as the next record.
    struct Case {
        const char* name;
        int numBlocks;
        std::vector<std::uint16_t> words;
        std::vector<int> pairsPerRecord;
        int lastA, lastB;
    } cases[] = {
        {"d is 0xFCFC", 32, {0xFFFF, 1, 10, 11, 12, 13, 5, 0xFCFC}, {2, 0}, 5, 0xFCFC},
        {"c is 0xFFFF: empty run", 48, {0xFFFF, 1, 0xFFFF, 2, 3, 0xFCFC}, {0, 0, 0}, 3, 0xFCFC},
        // The 5002nd pair is read as the next record.
        {"5001 pairs", 32, longRun, {5001, 0}, 1, 9},
        {"40 gives two records", 40, {0xFFFF, 7, 1, 0xFCFC}, {0, 0}, 1, 0xFCFC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeepBytes kb;
        kb.numBlocks[0] = c.numBlocks;
        kb.blockWords = c.words;
        // A table 3 record follows to show the tables stay in step.
        kb.numBlocks[2] = 16;
        // Table index 2 has one record following in the block words. Its first word must still be
        // read as its own record whatever happened in table 0.
        kb.blockWords.insert(kb.blockWords.end(), {0x1234, 0x5678});
        CBfpKeep keep;
        ExpectRoundTrip(keep, kb.Build());
        EXPECT_TRUE(keep.LoadMessages().empty());
        const auto& table = keep.m_BlockTables[0];
        ASSERT_EQ(table.size(), c.pairsPerRecord.size());
        for (std::size_t r = 0; r < table.size(); ++r)
            EXPECT_EQ(table[r]->m_Pairs.GetCount(), c.pairsPerRecord[r]) << r;
        // The record that ended the run takes that pair's words as its A and B.
        EXPECT_EQ(table.back()->m_A, c.lastA);
        EXPECT_EQ(table.back()->m_B, c.lastB);
        ASSERT_EQ(keep.m_BlockTables[2].size(), 1u);
        EXPECT_EQ(keep.m_BlockTables[2][0]->m_A, 0x1234);
    }
}

TEST_F(KeepFileTest, ARunCutShortStillEndsThereInTheSavedFile)
{
    // Table 3: a plain record, a run of three pairs, and a record that ends
    // the run. In a saved file the words after the last record are the
    // point count and the point word; they must end a last run where it
    // ended when read, or the next read takes them (and what follows) into
    // the run and the file grows with every save.
    CKeepBytes kb;
    // 48 gives three records: (5, 6); the run header (0xFFFF, 1) with pairs (10, 11), (12, 13) and
    // (14, 15); and (7, 0xFCFC), which ends the run.
    kb.numBlocks[2] = 48;
    kb.blockWords = {5, 6, 0xFFFF, 1, 10, 11, 12, 13, 14, 15, 7, 0xFCFC};
    kb.points = {{1, 2, 3}, {4, 5, 6}};
    const std::vector<std::uint8_t> whole = kb.Build();
    // Block words start at byte 24, and record (5, 6) plus the run header take 8 bytes, so the
    // first pair is at 32. The 12 block words end at 24 + 24 = 48, where the point count begins.
    const std::size_t run = 24 + 8;    // the first pair of the run
    const std::size_t count = 24 + 24; // the point count
    auto cut = [&whole](std::size_t n) {
        return std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n));
    };
    // Without the last record the run is ended by the point count, which
    // here is 0xFFFF: more points than the file holds.
    CKeepBytes byCount = kb;
    byCount.numBlocks[2] = 32;
    // Keeping 10 words drops the closing record, and numBlocks 32 asks for only two records.
    byCount.blockWords.resize(10);
    std::vector<std::uint8_t> countEnds = byCount.Build();
    // This shorter file's point count sits at 24 + 10 * 2 = 44, which is count - 4. Setting both
    // its bytes to 0xFF makes the run's next first word 0xFFFF.
    countEnds[count - 4] = countEnds[count - 3] = 0xFF;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t records; // in table 3
        int lastPairs;       // of the run
    } cases[] = {
        {"cut after the run's first pair", cut(run + 4), 2, 1},
        {"cut inside the second pair", cut(run + 6), 2, 1},
        {"cut after the last pair", cut(run + 12), 2, 3},
        {"cut inside the record after the run", cut(run + 14), 2, 3},
        {"cut after the record after the run", cut(count), 3, 3},
        {"point count 0xFFFF ends the run", countEnds, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBfpKeep first;
        first.LoadFromBuffer(c.bytes);
        ASSERT_EQ(first.m_BlockTables[2].size(), c.records);
        // A cut table is written with numBlocks set to 16 per record actually read, so the saved
        // file asks for no more records than it holds.
        EXPECT_EQ(first.m_NumBlocks[2], static_cast<int>(c.records) * 16);
        EXPECT_EQ(first.m_BlockTables[2][1]->m_Pairs.GetCount(), c.lastPairs);
        const std::vector<std::uint8_t> once = first.Serialize();
        CBfpKeep second;
        second.LoadFromBuffer(once);
        ASSERT_EQ(second.m_BlockTables[2].size(), c.records);
        EXPECT_EQ(second.m_BlockTables[2][1]->m_Pairs.GetCount(), c.lastPairs);
        // The second load must agree with the first on records, pairs and point count, and a
        // second save must not grow the file.
        EXPECT_EQ(second.m_PointCount, first.m_PointCount);
        EXPECT_EQ(second.Serialize(), once);
    }
    // Read whole, the run ends at the record after it, and nothing changes.
    CBfpKeep keep;
    ExpectRoundTrip(keep, whole);
    EXPECT_EQ(keep.m_PointWord, 0x99);
}

TEST_F(KeepFileTest, PadWordOnlyWhereThePositionIsNotAligned)
{
    for (int indexWords : {0, 1, 2, 3}) {
        SCOPED_TRACE(indexWords);
        CKeepBytes kb;
        // With k index words, 24 + 14 + 2 * k is a multiple of four only for odd k, so the pad
        // word appears for k = 0 and 2.
        kb.index.assign(static_cast<std::size_t>(indexWords), 3);
        CBfpKeep keep;
        ExpectRoundTrip(keep, kb.Build());
        EXPECT_TRUE(keep.LoadMessages().empty());
        // The header is 24 bytes and the other words fill 14 more: the pad
        // word comes with an even number of index words.
        EXPECT_EQ(keep.m_PadWord, indexWords % 2 == 0 ? 0x5A5A : 0);
    }
}

TEST_F(KeepFileTest, PhysicalSectionEndingEarlyOrLateIsReportedAndKept)
{
    CKeepBytes kb;
    // One point, plus two bytes that are counted in the physical size but never consumed by the
    // reader.
    kb.points = {{65535, 0, 0}};
    kb.physicalExtra = {0xEE, 0xEF}; // counted in the size, not read
    std::vector<std::uint8_t> bytes = kb.Build();
    int expected = static_cast<int>(kb.aiStart);
    CBfpKeep keep;
    ExpectRoundTrip(keep, bytes);
    ASSERT_EQ(keep.LoadMessages().size(), 1u);
    // The message gives the position reached first and the stated end second. Here reading stops 2
    // bytes before aiStart.
    EXPECT_EQ(keep.LoadMessages()[0], CText::Format("Physical Data Mismatch %d %d", expected - 2, expected));
    // The unread bytes are kept so that Serialize writes them back in place.
    EXPECT_EQ(keep.m_PhysicalSkipped, (std::vector<std::uint8_t>{0xEE, 0xEF}));
    // The AI data is read from the stated end.
    EXPECT_EQ(keep.GetAISectionCount(), 4);
    EXPECT_DOUBLE_EQ(keep.GetLine(1)->m_Points.At<CVertex>(2)->m_X, CKeepBytes::AIX(1, 2));

    // Two bytes short: the section's last word also starts the AI data.
    CKeepBytes late;
    // The size is 2 bytes short, so reading passes the stated end by 2. The message numbers swap
    // order, and the AI section starts at aiStart - 2.
    late.physicalSizeDelta = -2;
    bytes = late.Build();
    keep.LoadFromBuffer(bytes);
    ASSERT_FALSE(keep.LoadMessages().empty());
    EXPECT_EQ(keep.LoadMessages()[0], CText::Format("Physical Data Mismatch %d %d", static_cast<int>(late.aiStart),
                                                    static_cast<int>(late.aiStart) - 2));
    EXPECT_EQ(keep.m_AIStart, static_cast<int>(late.aiStart) - 2);
}

TEST_F(KeepFileTest, PhysicalSectionRunningIntoTheAIDataComesBackUnchanged)
{
    // The physical section's size is four bytes short, and its last four
    // bytes are the AI size word: read once for each section, written once.
    CKeepBytes kb;
    // One index word keeps the position aligned, so the four bytes removed below are physical data
    // rather than a pad word.
    kb.index = {5}; // no pad word
    std::vector<std::uint8_t> f = kb.Build();
    const std::size_t ai = kb.aiStart;
    std::vector<std::uint8_t> g(f.begin(), f.begin() + static_cast<long>(ai - 4));
    g.insert(g.end(), f.begin() + static_cast<long>(ai), f.end());
    // Lowers the low byte of the size word at offset 0 by 4 to match the removed bytes.
    g[0] = static_cast<std::uint8_t>(g[0] - 4);
    CBfpKeep keep;
    ExpectRoundTrip(keep, g);
    EXPECT_EQ(keep.LoadMessages(),
              std::vector<std::string>{
                  CText::Format("Physical Data Mismatch %d %d", static_cast<int>(ai), static_cast<int>(ai) - 4)});
    // The 4 overrun bytes are remembered so that the writer emits them once, not once per section.
    EXPECT_EQ(keep.m_PhysicalOverrun, 4u);
    EXPECT_EQ(keep.GetAISectionCount(), 4);
    EXPECT_EQ(keep.m_AIStart, static_cast<int>(ai) - 4);
}

TEST_F(KeepFileTest, AISectionMismatchKeepsTheSkippedBytesInTheNewSize)
{
    CKeepBytes kb;
    // Six bytes inside the AI section that the AI reader does not use. The message gives their
    // count and two positions, the second being the camera start where the stated AI size ends.
    kb.aiExtra = {1, 2, 3, 4, 5, 6};
    std::vector<std::uint8_t> bytes = kb.Build();
    CBfpKeep keep;
    ExpectRoundTrip(keep, bytes);
    int expectedEnd = static_cast<int>(kb.cameraStart);
    ASSERT_EQ(keep.LoadMessages().size(), 1u);
    EXPECT_EQ(keep.LoadMessages()[0],
              CText::Format("AI Mismatch %dbytes %d %d", 6, static_cast<int>(kb.pitStart), expectedEnd));
    int newSize = 0;
    keep.Serialize(&newSize);
    // The skipped bytes stay in the written size, so the new AI size equals the size read.
    EXPECT_EQ(newSize, keep.m_AISize);
}

TEST_F(KeepFileTest, StallGroupTest)
{
    // A group is read when its header's high byte is 3, or its low byte is 3 plus the group's
    // index. So 0x0203 qualifies as group 0 and 0x0104 as group 1, while 0x0204 at group 0 does
    // not and stops reading. At most 16 groups are read.
    struct Case {
        const char* name;
        std::vector<int> headers;
        int groups;
    } cases[] = {
        {"none", {}, 0},
        {"0x0305 at 0: high byte 3", {0x0305}, 1},
        {"0x0203 at 0: low byte g + 3", {0x0203}, 1},
        {"0x0204 at 0 ends the groups", {0x0204}, 0},
        {"second group by its low byte", {0x0300, 0x0104}, 2},
        {"sixteen and no more", std::vector<int>(17, 0x0300), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeepBytes kb;
        for (int w : c.headers) {
            std::vector<std::uint16_t> g = StallGroup(w, 2);
            kb.stallWords.insert(kb.stallWords.end(), g.begin(), g.end());
        }
        CBfpKeep keep;
        ExpectRoundTrip(keep, kb.Build());
        EXPECT_EQ(keep.m_StallGroupCount, c.groups);
        // Each group read adds three stall lines.
        EXPECT_EQ(keep.m_StallLines.GetCount(), 3 * c.groups);
        bool allRead = static_cast<int>(c.headers.size()) == c.groups;
        // Unread groups are left over at the end of the AI section.
        EXPECT_EQ(keep.LoadMessages().empty(), allRead);
        if (!allRead) {
            // The first unread header is left at the start of the AI table, so that entry's low 16
            // bits match it.
            EXPECT_EQ(keep.m_AITable[0] & 0xFFFF, static_cast<std::uint32_t>(c.headers[c.groups]));
        }
    }
}

TEST_F(KeepFileTest, CameraSizeNotAMultipleOf128)
{
    CKeepBytes kb;
    // Record(n, v) gives n 32-bit words, with word i equal to v + i. Word 31 of the second camera
    // therefore reads as 231.
    kb.cameraBytes = CKeepBytes::Record(32, 100);
    std::vector<std::uint8_t> second = CKeepBytes::Record(32, 200);
    kb.cameraBytes.insert(kb.cameraBytes.end(), second.begin(), second.end());
    // 44 bytes more: the first four are read as the pit lane size.
    std::vector<std::uint8_t> rest = CKeepBytes::Record(11, 0);
    kb.cameraBytes.insert(kb.cameraBytes.end(), rest.begin(), rest.end());
    // That makes 300 bytes: two 128-byte camera records and 44 bytes over. The camera count is 300
    // / 128 = 2.
    ASSERT_EQ(kb.cameraBytes.size(), 300u);
    CBfpKeep keep;
    ExpectRoundTrip(keep, kb.Build());
    EXPECT_EQ(keep.m_CameraSize, 300);
    EXPECT_EQ(keep.GetCameraCount(), 2);
    // Pit lane data starts after the camera size word and the two whole records, 4 + 256 bytes
    // past cameraStart, not at the stated camera end.
    EXPECT_EQ(keep.m_PitLaneStart, static_cast<int>(kb.cameraStart) + 4 + 256);
    EXPECT_EQ(keep.m_PitLaneSize, 0);
    EXPECT_EQ(keep.CameraWord(1, 31), 231);
    // A camera index past the count reads as 0.
    EXPECT_EQ(keep.CameraWord(2, 0), 0);
}

TEST_F(KeepFileTest, EmptyBoundaryAndBytesAfterIt)
{
    CKeepBytes kb;
    // No boundary points and no wall items, plus three bytes after the boundary that must be kept
    // as the trailer.
    kb.boundaryPoints = 0;
    kb.wallItems.clear();
    kb.trailer = {9, 8, 7};
    CBfpKeep keep;
    ExpectRoundTrip(keep, kb.Build());
    EXPECT_EQ(keep.m_Walls.GetCount(), 0);
    EXPECT_EQ(keep.m_WallItems.GetCount(), 0);
    EXPECT_EQ(keep.m_Trailer, (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_TRUE(keep.LoadMessages().empty());
    // The trace written while loading shows the boundary start as m_Offset5 and wsize=-1 for the
    // empty wall.
    std::string trace = out.str();
    EXPECT_NE(trace.find(CText::Format("m_Offset5=%d\nUnk5=8\nm_Wall_u1=10\nm_Wall_u2=11\nm_Wall_u3=0\n"
                                       "m_Wall_u4=0\nwsize=-1\n",
                                       static_cast<int>(kb.boundaryStart))),
              std::string::npos)
        << trace;

    // A boundary that states two bytes more than it holds.
    CKeepBytes wall;
    // The boundary size is 2 bytes larger than its data. The message gives the file end, where
    // reading stopped, and the stated end 2 bytes later.
    wall.boundarySizeDelta = 2;
    std::vector<std::uint8_t> bytes = wall.Build();
    keep.LoadFromBuffer(bytes);
    int pos = static_cast<int>(bytes.size());
    ASSERT_EQ(keep.LoadMessages().size(), 1u);
    EXPECT_EQ(keep.LoadMessages()[0], CText::Format("Wall Data Mismatch %d %d (delta=2)", pos, pos + 2));
}

TEST_F(KeepFileTest, CornersAndWallItemsWithoutPointsAreSkipped)
{
    CKeepBytes kb;
    // With 65535 as one unit, the second stored coordinate becomes Z and the third becomes Y.
    // Point 0 is x 1, y 2, z 3 and point 1 is x -1, y 5, z 0, which gives the bounds checked
    // below.
    kb.points = {{65535, 3 * 65535, 2 * 65535}, {-65535, 0, 5 * 65535}};
    // Triangle 0 names point 99, which does not exist, as its third corner, and triangle 1 names
    // only point 99. The fourth word is the type shown in the tree.
    kb.triangles = {{{0, 1, 99, 3}}, {{99, 99, 99, 1}}};
    // Words 4 and 5 of a wall item are its from and to point indices. Item 0 runs from wall point
    // 0 to 2, and item 1 from 2 to 3.
    kb.wallItems = {{{0, 0, 0, 0, 0, 2, 0, 0}}, {{0, 0, 0, 0, 2, 3, 0, 0}}};
    CBfpKeep keep;
    ExpectRoundTrip(keep, kb.Build());
    CVertex* corners[3];
    // Corners are filled up to the bad index, the bad corner is left null, and the call returns
    // false.
    EXPECT_FALSE(keep.GetTriangleCorners(*keep.m_Triangles.At<CPolygon>(0), corners));
    EXPECT_EQ(corners[0], keep.m_Points.At<CVertex>(0));
    EXPECT_EQ(corners[1], keep.m_Points.At<CVertex>(1));
    EXPECT_EQ(corners[2], nullptr);
    EXPECT_DOUBLE_EQ(keep.m_Minimum.m_X, -1.0);
    EXPECT_DOUBLE_EQ(keep.m_Maximum.m_X, 1.0);
    EXPECT_DOUBLE_EQ(keep.m_Minimum.m_Y, 2.0);
    EXPECT_DOUBLE_EQ(keep.m_Maximum.m_Y, 5.0);
    EXPECT_DOUBLE_EQ(keep.m_Minimum.m_Z, 0.0);
    EXPECT_DOUBLE_EQ(keep.m_Maximum.m_Z, 3.0);
    CVertex *from = nullptr, *to = nullptr;
    EXPECT_TRUE(keep.GetWallItemPoints(*keep.m_WallItems.At<CWallItem>(0), from, to));
    EXPECT_EQ(to, keep.m_Walls.At<CWall>(0)->m_Points.At<CVertex>(2));
    // Item 1's to index is past the wall's points, so the lookup fails and from is reset to null
    // even though the previous call had set it.
    EXPECT_FALSE(keep.GetWallItemPoints(*keep.m_WallItems.At<CWallItem>(1), from, to));
    EXPECT_EQ(from, nullptr);
}

TEST_F(KeepFileTest, DamagedFilesNeverReadOrAllocateBeyondTheirBytes)
{
    // Every section carries data so that cuts land inside each kind of field: a run in table index
    // 3, points, a triangle, index words, a stall group, a camera and a pit lane record.
    CKeepBytes kb;
    kb.numBlocks[3] = 32;
    kb.blockWords = {0xFFFF, 0, 1, 2, 3, 4, 5, 0xFCFC};
    kb.points = {{1, 2, 3}, {4, 5, 6}};
    kb.triangles = {{{0, 1, 0, 2}}};
    kb.index = {1, 2, 3};
    kb.stallWords = StallGroup(0x0300, 2);
    kb.cameraBytes = CKeepBytes::Record(32, 1);
    kb.pitLaneBytes = CKeepBytes::Record(20, 1);
    std::vector<std::uint8_t> whole = kb.Build();

    // Every prefix: counts and sizes promise more than there is.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(n));
        CBfpKeep keep;
        keep.LoadFromBuffer(part);
        EXPECT_EQ(keep.m_ReadShort, n < whole.size()) << n;
        EXPECT_LE(keep.m_Points.GetCount() * 12, static_cast<int>(n));
        EXPECT_LE(keep.GetCameraCount() * 128, static_cast<int>(n));
        keep.Serialize();
    }

    // Huge counts in a small file.
    struct Patch {
        const char* name;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    } patches[] = {
        {"point count", 24 + 16, {0xFF, 0xFF}},
        {"AI sections", kb.aiStart + 4 + 6, {0xFF, 0xFF}},
        {"camera size", kb.cameraStart, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"boundary counts", kb.boundaryStart + 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"physical size", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"AI size", kb.aiStart, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"AI size past 2 GiB", kb.aiStart, {0x00, 0x00, 0x00, 0x80}},
        {"boundary size past 2 GiB", kb.boundaryStart, {0x00, 0x00, 0x00, 0x80}},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::vector<std::uint8_t> bytes = whole;
        std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<long>(p.at));
        CBfpKeep keep;
        keep.LoadFromBuffer(bytes);
        EXPECT_TRUE(!keep.LoadMessages().empty() || keep.m_ReadShort);
        EXPECT_LE(keep.m_Points.GetCount() * 12, static_cast<int>(bytes.size()));
        EXPECT_LE(keep.GetAISectionCount() * 8, static_cast<int>(bytes.size()));
        EXPECT_LE(keep.m_WallItems.GetCount() * 16, static_cast<int>(bytes.size()));
    }
}

TEST_F(KeepFileTest, AFileCutShortIsSavedAsAFileThatReadsBackTheSame)
{
    // Wherever the file ends, the counts and the physical size that are
    // written describe what was kept, so the saved file reads back as the
    // same keep file (and is then written byte for byte).
    CKeepBytes kb;
    kb.numBlocks[1] = 32;
    kb.blockWords = {7, 8, 9, 10};
    kb.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    kb.triangles = {{{0, 1, 2, 2}}, {{2, 1, 0, 1}}};
    kb.index = {1, 2, 3};
    kb.stallWords = StallGroup(0x0300, 2);
    kb.cameraBytes = CKeepBytes::Record(64, 1);
    kb.pitLaneBytes = CKeepBytes::Record(40, 1);
    const std::vector<std::uint8_t> whole = kb.Build();
    // Cuts at every length but the full one. The first save must already be stable, giving the
    // same bytes and the same AI section count when loaded and saved again.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(n));
        CBfpKeep first;
        first.LoadFromBuffer(part);
        std::vector<std::uint8_t> once = first.Serialize();
        CBfpKeep second;
        second.LoadFromBuffer(once);
        ASSERT_EQ(second.Serialize(), once) << "cut at " << n;
        EXPECT_EQ(second.GetAISectionCount(), first.GetAISectionCount()) << n;
    }
}

TEST_F(KeepFileTest, WhateverTheSizesSayAFileReadInFullComesBackUnchanged)
{
    // Size words and counts changed at random: the sections re-synchronise
    // on their stated ends, and as long as the file held everything the
    // reader asked for, writing gives the same bytes again.
    CKeepBytes kb;
    kb.numBlocks[0] = 48;
    kb.blockWords = {0xFFFF, 0, 1, 2, 0xFFFF, 3, 4, 5, 9, 0xFCFC};
    kb.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    kb.triangles = {{{0, 1, 2, 2}}};
    kb.stallWords = StallGroup(0x0300, 2);
    for (int r = 0; r < 3; ++r) {
        std::vector<std::uint8_t> rec = CKeepBytes::Record(32, 7 * r);
        kb.cameraBytes.insert(kb.cameraBytes.end(), rec.begin(), rec.end());
    }
    kb.pitLaneBytes = CKeepBytes::Record(40, 3);
    kb.trailer = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> base = kb.Build();
    // Each spot is a byte of a size word or count. aiStart + 10 is the section count, and
    // cameraStart + 4 + 384 is the pit lane size after the camera size word and three 128-byte
    // records.
    const std::size_t spots[] = {0,
                                 1,
                                 24 + 16,
                                 kb.aiStart,
                                 kb.aiStart + 1,
                                 kb.aiStart + 10,
                                 kb.pitStart + 2,
                                 kb.cameraStart,
                                 kb.cameraStart + 1,
                                 kb.cameraStart + 4 + 384,
                                 kb.boundaryStart,
                                 kb.boundaryStart + 8,
                                 kb.boundaryStart + 10};
    CSynthRandom rnd(7);
    int readInFull = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = base;
        int changes = 1 + round % 3;
        for (int k = 0; k < changes; ++k) {
            std::size_t at = spots[rnd.Next() % (sizeof spots / sizeof spots[0])];
            // Each round changes one to three bytes by up to 40 either way.
            bytes[at] = static_cast<std::uint8_t>(bytes[at] + rnd.Range(-40, 40));
        }
        CBfpKeep keep;
        keep.LoadFromBuffer(bytes);
        // Files that asked for more than they hold are skipped, and only files read in full must
        // round trip.
        if (keep.m_ReadShort)
            continue;
        ++readInFull;
        ASSERT_EQ(keep.Serialize(), bytes) << "round " << round;
    }
    // At least 40 of the 400 rounds must be read in full, so the round trip check is not vacuous.
    EXPECT_GT(readInFull, 40);
}

TEST_F(KeepFileTest, SaveWritesSafelyAndTellsTheSizes)
{
    CTestFiles files;
    CKeepBytes kb;
    std::vector<std::uint8_t> bytes = kb.Build();
    CBfpKeep keep;
    keep.LoadFromBuffer(bytes);
    std::string path = files.Path("Demo_Keep.bfp");
    CReport report;
    ASSERT_TRUE(keep.Save(path, nullptr, CBfpKeep::SizeNote::Message, &report));
    EXPECT_EQ(CTestFiles::Read(path), bytes);
    ASSERT_EQ(report.Messages().size(), 1u);
    // With SizeNote::Message the report gets one line naming the AI size twice. For this unedited
    // file both numbers are m_AISize.
    EXPECT_EQ(report.Messages()[0], CText::Format("Unk2=%d Size=%d", keep.m_AISize, keep.m_AISize));

    // A folder that cannot be written: the old file stays.
    report.Clear();
    // Removing section 0 makes the new content differ from the saved file, so unchanged bytes on
    // disk show that the save did not happen.
    keep.RemoveAISections(0, 0);
    // With read and execute only, files in the folder can be read but not created. Permissions are
    // restored before any assertion so the folder can still be removed.
    std::filesystem::permissions(files.Dir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string error;
    bool saved = keep.Save(path, &error, CBfpKeep::SizeNote::Message, &report);
    std::filesystem::permissions(files.Dir(), std::filesystem::perms::owner_all);
    if (saved)
        GTEST_SKIP() << "the folder stays writable (running as a privileged user)";
    EXPECT_FALSE(error.empty());
    // The failure adds a second report line carrying the error text. The old file stays intact and
    // remains the only entry in the folder.
    ASSERT_EQ(report.Messages().size(), 2u);
    EXPECT_EQ(report.Messages()[1], "Failed to Save Keep file\n" + error);
    EXPECT_EQ(CTestFiles::Read(path), bytes);
    EXPECT_EQ(std::filesystem::directory_iterator(files.Dir())->path().filename(), "Demo_Keep.bfp");
}

TEST_F(KeepFileTest, SaveToAMissingFolderFails)
{
    CKeepBytes kb;
    CBfpKeep keep;
    keep.LoadFromBuffer(kb.Build());
    CTestFiles files;
    const std::string path = files.Path("no/such/Demo_Keep.bfp");
    CReport report;
    EXPECT_FALSE(keep.Save(path, nullptr, CBfpKeep::SizeNote::Message, &report));
    const std::vector<std::string> messages = report.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // rfind with position 0 checks that the message starts with this prefix. The rest is the
    // system's error text.
    EXPECT_EQ(messages[1].rfind("Failed to Save Keep file\ncannot write " + path + ": ", 0), 0u) << messages[1];
    // The failed save does not create the missing folder.
    EXPECT_FALSE(CFileIO::Exists(files.Path("no")));
}

TEST_F(KeepFileTest, ViewFlagsComeFromAndGoBackToTheSettings)
{
    settings.WriteInt("Settings", "showNumbers", 0);
    settings.WriteInt("Settings", "showAI", 2); // only exactly 1 is true
    settings.WriteInt("Settings", "ShowHeightMap", 1);
    {
        CBfpKeep keep;
        EXPECT_TRUE(keep.m_ShowNumbers);
        EXPECT_FALSE(keep.m_ShowAI);
        EXPECT_TRUE(keep.m_ShowHeightMap);
        EXPECT_FALSE(keep.m_ShowAsWatermark);
        EXPECT_TRUE(keep.m_ShowPodiumCamera);
        keep.m_ShowStalls = false;
    }
    const char* keys[] = {"showAI",      "showTrack",        "showBestLine",    "showOvertakingLine", "showPassingLine",
                          "showPit",     "ShowHeightMap",    "showAsWatermark", "showWalls",          "showStalls",
                          "showCameras", "showPodiumCamera", "showNumbers"};
    for (const char* key : keys)
        EXPECT_TRUE(settings.Has("Settings", key)) << key;
    EXPECT_EQ(settings.GetInt("Settings", "showAI", -1), 0);
    EXPECT_EQ(settings.GetInt("Settings", "showNumbers", -1), 1);
    EXPECT_EQ(settings.GetInt("Settings", "showStalls", -1), 0);
}

TEST_F(KeepFileTest, TreeIsFilledOnceOnFirstExpansion)
{
    CKeepBytes kb;
    kb.numBlocks[0] = 16;
    kb.blockWords = {0xFFFF, 2, 10, 11, 12, 13, 0xFFFF, 3};
    for (int k = 0; k < 1001; ++k)
        kb.blockWords.insert(kb.blockWords.end(), {static_cast<std::uint16_t>(k), 1});
    kb.blockWords.insert(kb.blockWords.end(), {0xFFFF, 0xFCFC, 7, 0xFCFC});
    kb.numBlocks[3] = 48;
    kb.points = {{65535, 3 * 65535, 2 * 65535}, {0, 0, -65535 / 2}};
    kb.triangles = {{{0, 1, 1, 3}}};
    kb.cameraBytes = CKeepBytes::Record(32, 65535);
    kb.pitLaneBytes = CKeepBytes::Record(20, 65535);
    std::vector<std::uint8_t> bytes = kb.Build();
    CMemoryTree tree; // outlives the keep object, which deletes its entry
    CBfpKeep keep;
    keep.LoadFromBuffer(bytes);
    ASSERT_TRUE(keep.LoadMessages().empty()) << keep.LoadMessages().front();

    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka Keep File x_Keep.bfp", 2);
    tree.SetEntryData(entry, &keep);
    keep.SetTreeEntry(&tree, entry);
    // FillTree only adds a placeholder child, and calling it twice still leaves exactly one.
    keep.FillTree(entry, tree);
    keep.FillTree(entry, tree);
    ASSERT_EQ(Texts(tree, entry), std::vector<std::string>{"subTree"});
    // The first expansion replaces the placeholder with the five section branches; the second adds
    // nothing.
    tree.Expand(entry);
    tree.Expand(entry);
    std::vector<TreeEntry> top = tree.GetChildren(entry);
    ASSERT_EQ(top.size(), 5u);
    // Sizes shown exclude each section's 4-byte size word. Physical is aiStart - 4, and AI is the
    // gap to the camera start minus 4.
    int physicalSize = static_cast<int>(kb.aiStart) - 4;
    int aiSize = static_cast<int>(kb.cameraStart - kb.aiStart) - 4;
    // The pit lane starts at cameraStart + 132, after the camera size word and one 128-byte
    // camera. Its size of 80 is the 20-word record.
    EXPECT_EQ(Texts(tree, entry),
              (std::vector<std::string>{
                  CText::Format("[0] Possibly Physical Data size=%d (0x%x)", physicalSize, physicalSize),
                  CText::Format("[%x]AI Datasize=%d (0x%x)", static_cast<unsigned>(kb.aiStart), aiSize, aiSize),
                  CText::Format("[%x] Track Side Camera Datasize=128 (0x80)", static_cast<unsigned>(kb.cameraStart)),
                  CText::Format("[%x]Pitlane Data size=80 (0x50)", static_cast<unsigned>(kb.cameraStart + 132)),
                  CText::Format("[%x]Boundary Data size=64 (0x40)", static_cast<unsigned>(kb.boundaryStart)),
              }));

    // Physical branch.
    std::vector<TreeEntry> phys = tree.GetChildren(top[0]);
    std::vector<std::string> physTexts = Texts(tree, top[0]);
    ASSERT_EQ(physTexts.size(), 18u);
    EXPECT_EQ(physTexts[0], "1 (0x1)");
    EXPECT_EQ(physTexts[4], "m_DRows 5 (0x5)");
    EXPECT_EQ(physTexts[8], "m_NumBlocks Table 4 48 (0x30)");
    EXPECT_EQ(physTexts[9], "Unknown Table 1");
    // Table index 0 with numBlocks 16 has one record, shown as index, pair count, A, B and the
    // pair words.
    EXPECT_EQ(Texts(tree, phys[9]), std::vector<std::string>{"0 of 2 65535 2 [10 11 12 13 ]"});
    // Table index 3 with numBlocks 48 holds three records. These are the 1001-pair run, the record
    // (0xFFFF, 0xFCFC) that ended it with no pairs, and (7, 0xFCFC).
    std::vector<TreeEntry> table4 = tree.GetChildren(phys[12]);
    ASSERT_EQ(table4.size(), 3u);
    EXPECT_EQ(tree.GetText(table4[0]).substr(0, 24), "0 of 1001 65535 3 [0 1 1");
    EXPECT_EQ(tree.GetChildren(table4[0]).size(), 1001u);
    // Each pair gets its own child, so the run has 1001.
    EXPECT_EQ(tree.GetText(tree.GetChildren(table4[0])[1000]), "1000 1 ");
    EXPECT_EQ(tree.GetText(table4[1]), "1 of 0 65535 64764 []");
    EXPECT_EQ(physTexts[13], "Point Data size=2");
    std::vector<TreeEntry> points = tree.GetChildren(phys[13]);
    // Points print x, y, z, with the third stored coordinate as y. Raw (0, 0, -65535 / 2) prints
    // as 0.00 -0.50 0.00.
    EXPECT_EQ(tree.GetText(points[0]), "1.00 2.00 3.00");
    EXPECT_EQ(tree.GetText(points[1]), "0.00 -0.50 0.00");
    EXPECT_EQ(tree.GetImage(points[0]), 5);
    // Point and triangle entries carry pointers to their objects as entry data.
    EXPECT_EQ(tree.GetEntryData(points[0]), keep.m_Points.At<CVertex>(0));
    EXPECT_EQ(physTexts[14], "Triangle Data size=1");
    EXPECT_EQ(tree.GetText(tree.GetChildren(phys[14])[0]), "[type=3] 0 1 1");
    EXPECT_EQ(tree.GetEntryData(tree.GetChildren(phys[14])[0]), keep.m_Triangles.At<CPolygon>(0));
    EXPECT_EQ(physTexts[15], "Unknown Table 5 Data size=0");
    EXPECT_EQ(physTexts[16], "m_EndOfSubFile1_1=17");
    EXPECT_EQ(physTexts[17], "m_EndOfSubFile1_2=34");

    // AI lines.
    std::vector<TreeEntry> lines = tree.GetChildren(top[1]);
    ASSERT_EQ(lines.size(), 10u);
    // Each line entry shows its index, its name and its point count.
    EXPECT_EQ(tree.GetText(lines[0]), "0 Left Wall 4");
    EXPECT_EQ(tree.GetText(lines[3]), "3 Back Markers Line 4");
    EXPECT_EQ(tree.GetText(lines[7]), "7 Pit Right Wall 2");
    EXPECT_EQ(tree.GetText(lines[9]), "9 Unknown AI data 1");
    EXPECT_EQ(tree.GetEntryData(lines[1]), keep.GetLine(1));
    EXPECT_EQ(tree.GetText(tree.GetChildren(lines[0])[0]), "0 0.000000 -1.000000 (0 -65535) (0 0) (1 -1 )");

    // Cameras and pit lane records.
    EXPECT_EQ(Texts(tree, top[2]),
              std::vector<std::string>{
                  "[0] 65535 x=1.00 z=1.00 y=1.00 x=1.00 z=1.00 y=1.00 ?=65542 ?=65543 (1.00 1.00 1.00 1.00 1.00 "
                  "1.00 1.00 1.00 N=1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00"});
    EXPECT_EQ(Texts(tree, top[3]),
              std::vector<std::string>{"[0] x=1.00 z=1.00 y=1.00 ?=1.00 ?1.00 x=1.00 z=1.00 y=1.00 ?=1.00 ?=1.00 "
                                       "x=1.00 z=1.00 y=1.00 ?=1.00 ?=1.00 x=1.00 y=1.00 z=1.00 ?=1.00 ?=1.00"});

    // Boundary.
    std::vector<TreeEntry> boundary = tree.GetChildren(top[4]);
    // The default boundary has one wall of three points and two wall items.
    EXPECT_EQ(Texts(tree, top[4]), (std::vector<std::string>{"0 WallSize 3", "1 WallItemsSize 2"}));
    EXPECT_EQ(tree.GetText(tree.GetChildren(boundary[0])[1]),
              "1 1.000000 2.000000 (65535 131070) (65535 0) (65534 1 )");
    EXPECT_EQ(Texts(tree, boundary[1]),
              (std::vector<std::string>{"[0] 1 2 3 4 (from=0 to=1) 7 8", "[1] 5 6 7 8 (from=1 to=2) 9 10"}));
    EXPECT_EQ(tree.GetEntryData(tree.GetChildren(boundary[1])[1]), keep.m_WallItems.At<CWallItem>(1));

    // A further expansion of the filled tree must not add entries.
    std::size_t size = tree.Size();
    tree.Expand(entry);
    EXPECT_EQ(tree.Size(), size);
}

TEST_F(KeepFileTest, TheKeepEntryGoesWithTheObject)
{
    // Destroying the keep object removes the tree entry it was given, so the tree must outlive it.
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka Keep File k", 2);
    {
        CBfpKeep keep;
        keep.SetTreeEntry(&tree, entry);
        keep.FillTree(entry, tree);
    }
    EXPECT_FALSE(tree.Exists(entry));
}
