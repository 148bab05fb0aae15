// Editing keep files: AI sections, the racing line copy, the proximity edit,
// the CSV export and the wall item commands.

#include "CAIItem.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CKeepBytes.h"
#include "CKeepCsv.h"
#include "CMemorySettings.h"
#include "CReport.h"
#include "CTestFiles.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"

#include "CCoreServicesTest.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Exercises the editing calls on a keep file that CKeepBytes builds and CBfpKeep loads: inserting
// and removing AI sections, copying the racing line, the proximity edit, the CSV export and the
// wall item commands. Load builds a file with n AI sections and four physical points. X, Y and
// Count read back the points of one AI line after an edit. Several tests then serialize the
// object, load the bytes into a second object and compare section count, AI size and bytes. Each
// edit must therefore leave the header counts and sizes consistent with the data.
class KeepEditTest : public CCoreServicesTest {
protected:
    // A keep file with n AI sections.
    void Load(int n)
    {
        CKeepBytes kb;
        kb.aiSections = n;
        // With 65535 as one unit these load as x = 0, 1, 0.99 and 2. The proximity test depends on
        // the third point lying 0.99 from the first and the second lying exactly 1 away.
        kb.points = {{0, 0, 0}, {65535, 0, 0}, {65535 * 99 / 100, 0, 0}, {65535 * 2, 0, 0}};
        keep.LoadFromBuffer(kb.Build());
        // An ASSERT inside this helper only returns from Load, so a load message marks the test
        // failed but does not stop the calling test body.
        ASSERT_TRUE(keep.LoadMessages().empty());
    }

    // Reads a coordinate of point i on AI line `line`. Tests compare these against
    // CKeepBytes::AIX, the x each point was built with, to see where points moved after an edit.
    double X(int line, int i) { return keep.GetLine(line)->m_Points.At<CVertex>(i)->m_X; }
    double Y(int line, int i) { return keep.GetLine(line)->m_Points.At<CVertex>(i)->m_Y; }
    int Count(int line) { return keep.GetLine(line)->GetCount(); }

    CBfpKeep keep;
};

} // namespace

TEST_F(KeepEditTest, InsertingSectionsCopiesThePointAndItemAfterIt)
{
    Load(20);
    // Inserting 3 after section 10 of 20 makes points 11 to 13 copies of point 10, and the old
    // points 11 to 19 shift to 14 to 22.
    ASSERT_TRUE(keep.InsertAISections(10, 3));
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        ASSERT_EQ(Count(line), 23);
        for (int i = 11; i <= 13; ++i) {
            const CVertex* p = keep.GetLine(line)->m_Points.At<CVertex>(i);
            EXPECT_EQ(p->m_X, X(line, 10));
            EXPECT_EQ(p->m_Y, Y(line, 10));
            // The copies are separate objects, not one pointer stored three times, and their Z is
            // 0 whatever point 10 had.
            EXPECT_NE(p, keep.GetLine(line)->m_Points.At<CVertex>(10));
            EXPECT_EQ(p->m_Z, 0.0);
        }
        EXPECT_EQ(X(line, 14), CKeepBytes::AIX(line, 11));
        EXPECT_EQ(X(line, 22), CKeepBytes::AIX(line, 19));
    }
    ASSERT_EQ(keep.m_AIItems.GetCount(), 23);
    // Item copies keep byte 0 of the item they came from (10), while item 14 is the old item 11.
    for (int i = 11; i <= 13; ++i) {
        const CAIItem* item = keep.m_AIItems.At<CAIItem>(i);
        EXPECT_NE(item, keep.m_AIItems.At<CAIItem>(10));
        EXPECT_EQ(item->m_Bytes[0], 10);
        EXPECT_EQ(item->m_Value, 10000u);
    }
    EXPECT_EQ(keep.m_AIItems.At<CAIItem>(14)->m_Bytes[0], 11);
    // The pit lines stay as they were.
    EXPECT_EQ(Count(5), 2);

    // Written and read again: the new count and a size that fits.
    int newSize = 0;
    std::vector<std::uint8_t> bytes = keep.Serialize(&newSize);
    // Each inserted section adds one 8-byte point to each of the five AI lines and one 8-byte
    // item, so 3 * (5 * 8 + 8) = 144 bytes are added to the size read.
    EXPECT_EQ(newSize, keep.m_AISize + 3 * (5 * 8 + 8));
    CBfpKeep again;
    again.LoadFromBuffer(bytes);
    EXPECT_TRUE(again.LoadMessages().empty());
    // m_AIHeader[3] holds the section count as read back.
    EXPECT_EQ(again.m_AIHeader[3], 23);
    EXPECT_EQ(again.m_AISize, newSize);
    // Saving the reloaded file gives the same bytes, so the edited file stays the same through
    // save and load.
    EXPECT_EQ(again.Serialize(), bytes);
}

TEST_F(KeepEditTest, AddAISectionsExample)
{
    // a, b, c, d, e with From 3 and To 2: a, b, c, d, d', d'', e
    Load(5);
    ASSERT_EQ(keep.CheckAddAISections(3, 2), CBfpKeep::AddCheck::Ok);
    keep.InsertAISections(3, 2);
    for (int line = 0; line < 5; ++line) {
        std::vector<double> xs;
        for (int i = 0; i < Count(line); ++i)
            xs.push_back(X(line, i) - 100.0 * line);
        EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 3, 3, 4})) << line;
    }
    // Item byte 1 is one more than its section. Item 5 is a copy of d (3 + 1 = 4) and item 6 is
    // the old e (4 + 1 = 5).
    EXPECT_EQ(keep.m_AIItems.At<CAIItem>(5)->m_Bytes[1], 4);
    EXPECT_EQ(keep.m_AIItems.At<CAIItem>(6)->m_Bytes[1], 5);
}

TEST_F(KeepEditTest, AddChecks)
{
    {
        // A keep object that was never loaded has no AI lines, so the check reports NoAI and the
        // insert refuses.
        CBfpKeep empty;
        EXPECT_FALSE(empty.HasAILines());
        EXPECT_EQ(empty.CheckAddAISections(0, 1), CBfpKeep::AddCheck::NoAI);
        EXPECT_EQ(CBfpKeep::AddCheckMessage(CBfpKeep::AddCheck::NoAI), "No Keep File i.e. No AI");
        EXPECT_FALSE(empty.InsertAISections(0, 1));
    }
    Load(10);
    // Index must name an existing section (0 to 9 here) and count must be positive. The new total
    // must not pass 65535: 10 + 65525 is allowed, 10 + 65526 is TooMany, and so is the largest
    // int.
    struct Case {
        int index, count;
        CBfpKeep::AddCheck result;
    } cases[] = {
        {0, 1, CBfpKeep::AddCheck::Ok},
        {9, 1, CBfpKeep::AddCheck::Ok},
        {10, 1, CBfpKeep::AddCheck::NoSuchSection},
        {-1, 1, CBfpKeep::AddCheck::NoSuchSection},
        {3, 0, CBfpKeep::AddCheck::NothingToAdd},
        {3, -4, CBfpKeep::AddCheck::NothingToAdd},
        {3, 65535 - 10, CBfpKeep::AddCheck::Ok},
        {3, 65535 - 9, CBfpKeep::AddCheck::TooMany},
        {3, 2147483647, CBfpKeep::AddCheck::TooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CText::Format("%d %d", c.index, c.count));
        EXPECT_EQ(keep.CheckAddAISections(c.index, c.count), c.result);
        // Every refused insert must leave both the lines and the item list at their old length.
        if (c.result != CBfpKeep::AddCheck::Ok) {
            EXPECT_FALSE(keep.InsertAISections(c.index, c.count));
            EXPECT_EQ(Count(0), 10);
            EXPECT_EQ(keep.m_AIItems.GetCount(), 10);
        }
    }
    // Silent in the editor: only the missing AI and the limit have a message.
    EXPECT_EQ(CBfpKeep::AddCheckMessage(CBfpKeep::AddCheck::NoSuchSection), "");
    EXPECT_EQ(CBfpKeep::AddCheckMessage(CBfpKeep::AddCheck::NothingToAdd), "");
    EXPECT_NE(CBfpKeep::AddCheckMessage(CBfpKeep::AddCheck::TooMany), "");
}

TEST_F(KeepEditTest, InsertingWhereALineIsShorterLeavesThatLineAlone)
{
    Load(6);
    keep.GetLine(3)->m_Points.RemoveAt(5);
    keep.GetLine(3)->m_Points.RemoveAt(4);
    keep.m_AIItems.RemoveAt(5);
    ASSERT_TRUE(keep.InsertAISections(4, 2));
    EXPECT_EQ(Count(0), 8);
    EXPECT_EQ(Count(3), 4);
    EXPECT_EQ(keep.m_AIItems.GetCount(), 7);
    EXPECT_EQ(keep.m_AIItems.At<CAIItem>(6)->m_Bytes[0], 4);
    // The largest insertion that still fits the 16-bit count.
    ASSERT_TRUE(keep.InsertAISections(0, 65535 - 8));
    EXPECT_EQ(Count(0), 65535);
    EXPECT_EQ(X(1, 65534), CKeepBytes::AIX(1, 5));
    std::vector<std::uint8_t> bytes = keep.Serialize();
    CBfpKeep again;
    again.LoadFromBuffer(bytes);
    EXPECT_EQ(again.GetAISectionCount(), 65535);
}

TEST_F(KeepEditTest, RemovingSections)
{
    // The range is inclusive and clamped to existing sections. 5 to 7 on 12 removes three and
    // leaves 9, 95 to 110 on 100 removes 95 to 99, and -5 to 2 removes 0 to 2. A range with from
    // after to, or one starting past the end, removes nothing.
    struct Case {
        const char* name;
        int n, from, to;
        std::vector<int> firstLeft; // the original positions now at 0, 1, ...
        int left;
    } cases[] = {
        {"5 to 7", 12, 5, 7, {0, 1, 2, 3, 4, 8, 9}, 9}, {"defaults on 100", 100, 0, 10, {11, 12}, 89},
        {"past the end", 100, 95, 110, {0}, 95},        {"from after to", 10, 6, 2, {0, 1, 2}, 10},
        {"negative from", 10, -5, 2, {3, 4}, 7},        {"all beyond", 10, 10, 20, {0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.n);
        keep.RemoveAISections(c.from, c.to);
        for (int line = 0; line < 5; ++line) {
            ASSERT_EQ(Count(line), c.left);
            for (std::size_t i = 0; i < c.firstLeft.size(); ++i)
                EXPECT_EQ(X(line, static_cast<int>(i)), CKeepBytes::AIX(line, c.firstLeft[i]));
        }
        ASSERT_EQ(keep.m_AIItems.GetCount(), c.left);
        // Byte 0 of each item holds its original section index, so item 0 shows which section is
        // now first.
        EXPECT_EQ(keep.m_AIItems.At<CAIItem>(0)->m_Bytes[0], c.firstLeft[0]);

        // The written file reads back with the new count and no mismatch.
        int newSize = 0;
        std::vector<std::uint8_t> bytes = keep.Serialize(&newSize);
        CBfpKeep again;
        again.LoadFromBuffer(bytes);
        EXPECT_TRUE(again.LoadMessages().empty());
        EXPECT_EQ(again.m_AIHeader[3], c.left);
        EXPECT_EQ(again.m_AISize, newSize);
    }
}

TEST_F(KeepEditTest, CopyingTheRacingLine)
{
    Load(6);
    for (int target : {2, 3}) {
        keep.CopyBestLine(target);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(X(target, i), X(1, i));
            EXPECT_EQ(Y(target, i), Y(1, i));
        }
    }
    // Again: nothing changes.
    std::vector<std::uint8_t> before = keep.Serialize();
    keep.CopyBestLine(2);
    // A second copy onto the same line must produce the same file bytes.
    EXPECT_EQ(keep.Serialize(), before);

    // A shorter target only gets its own points; a longer racing line
    // gives no more than line 0 has.
    Load(6);
    keep.GetLine(2)->m_Points.RemoveAt(5);
    keep.GetLine(0)->m_Points.RemoveAt(5);
    keep.CopyBestLine(2);
    EXPECT_EQ(Count(2), 5);
    EXPECT_EQ(X(2, 4), X(1, 4));
    EXPECT_EQ(X(3, 5), CKeepBytes::AIX(3, 5));
    keep.CopyBestLine(3);
    EXPECT_EQ(X(3, 4), X(1, 4));
    EXPECT_EQ(X(3, 5), CKeepBytes::AIX(3, 5));
    // An index with no line is only required to return without crashing.
    keep.CopyBestLine(42); // no such line
}

TEST_F(KeepEditTest, ProximityEditMovesPointsCloserThanOne)
{
    // Physical points at x = 0, 1, 0.99 and 2; the edited point is the
    // first of them.
    Load(3);
    // Clears the captured trace so that only this call's output is compared.
    out.str("");
    CVertex* edited = keep.m_Points.At<CVertex>(0);
    // Point 0 itself (distance 0) and point 2 (0.99 away) move to x 5, y 6. Point 1, exactly 1.0
    // away, stays, so closeness means strictly less than 1. One P is written for each moved point.
    keep.ProximityEdit(*edited, 5, 6, 7);
    EXPECT_EQ(out.str(), "Proximity Edit->PP\n");
    auto at = [&](int i) { return keep.m_Points.At<CVertex>(i); };
    EXPECT_EQ(at(0)->m_X, 5);
    EXPECT_EQ(at(0)->m_Z, 7);
    EXPECT_DOUBLE_EQ(at(1)->m_X, 1.0); // exactly 1.0 away: stays
    EXPECT_EQ(at(2)->m_X, 5);          // 0.99 away: moves
    EXPECT_EQ(at(2)->m_Y, 6);
    EXPECT_DOUBLE_EQ(at(3)->m_X, 2.0);

    out.str("");
    // No point lies within 1 of (100, 100, 100), so nothing moves and the trace has no P.
    CVertex far(100, 100, 100);
    keep.ProximityEdit(far, 0, 0, 0);
    EXPECT_EQ(out.str(), "Proximity Edit->\n");
}

TEST_F(KeepEditTest, CsvRowsOneLinePerSection)
{
    Load(3);
    // Each row holds x and y of section i on the five AI lines, then bytes 0 to 2 of item i, a
    // column that is 250 in every row here, and the item's value. Here x is i + 100 * line and y
    // is -(i + 1 + line).
    std::string csv = CKeepCsv::Build(keep);
    EXPECT_EQ(csv, "0.000000,-1.000000,100.000000,-2.000000,200.000000,-3.000000,300.000000,-4.000000,400.000000,"
                   "-5.000000,0,1,2,250,0\n"
                   "1.000000,-2.000000,101.000000,-3.000000,201.000000,-4.000000,301.000000,-5.000000,401.000000,"
                   "-6.000000,1,2,3,250,1000\n"
                   "2.000000,-3.000000,102.000000,-4.000000,202.000000,-5.000000,302.000000,-6.000000,402.000000,"
                   "-7.000000,2,3,4,250,-5\n");

    CTestFiles files;
    CReport report;
    // Export writes exactly the text Build returns and reports nothing on success.
    ASSERT_TRUE(CKeepCsv::Export(keep, files.Path("ccout.csv"), nullptr, &report));
    std::vector<std::uint8_t> written = CTestFiles::Read(files.Path("ccout.csv"));
    EXPECT_EQ(std::string(written.begin(), written.end()), csv);
    EXPECT_TRUE(report.Empty());

    // A path that cannot be opened fails with a single report message.
    EXPECT_FALSE(CKeepCsv::Export(keep, files.Path("no/such/ccout.csv"), nullptr, &report));
    EXPECT_EQ(report.Messages(), std::vector<std::string>{"Cannot Open CSV file"});

    // Rows only where every line and the item list hold the section.
    keep.m_AIItems.RemoveAt(2);
    // With item 2 gone, the third row cannot be built, so the output is the first two rows only.
    EXPECT_EQ(CKeepCsv::Build(keep), csv.substr(0, csv.rfind("2.000000,-3.0")));
    CBfpKeep empty;
    EXPECT_EQ(CKeepCsv::Build(empty), "");
}

TEST_F(KeepEditTest, WallItemCommandsOnlySpeak)
{
    Load(1);
    CWallItem* item = keep.m_WallItems.At<CWallItem>(0);
    // Each wall item points back to the keep object that loaded it. Add and Remove only return
    // their message text and leave the item count at 2.
    EXPECT_EQ(item->m_Owner, &keep);
    EXPECT_EQ(item->Add(), "On Add Wall Item");
    EXPECT_EQ(item->Remove(), "On Remove Wall Item");
    EXPECT_EQ(keep.m_WallItems.GetCount(), 2);
}
