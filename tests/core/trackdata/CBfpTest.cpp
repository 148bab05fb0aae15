/*
 * Tests CBfp, which loads a bare model or a container of models, writes it back and shows it in a
 * tree. The tests cover byte round trips through LoadFromBuffer and Serialize, and model
 * visibility taken from view flags in the settings. They also cover writing those flags back on
 * destruction, the tree entries it adds and removes, saving to disk with its failure report, and
 * proximity edits that reach every model. SetUp gives each test a fresh CMemorySettings through
 * CCoreServices, and TearDown clears it, so flags written in one test never reach another.
 */
#include "CBfp.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CMemorySettings.h"
#include "CMemoryTree.h"
#include "CModelBytes.h"
#include "CReport.h"
#include "CTestFiles.h"
#include "CVertex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Builds the smallest model the tests need: one placing block and one sub-object named name,
// holding a single vertex at the given x.
CModelBytes Small(const std::string& name, std::int32_t x = 0)
{
    CModelBytes m;
    m.blocks.push_back(CModelBytes::Placing(-1, 0, 1));
    CModelBytes::Sub s;
    s.name = name;
    CModelBytes::Vertex v;
    v.x = x;
    s.verts = {v};
    m.subs = {s};
    return m;
}

// A container of n models with lead words 1..n, then extra bytes.
std::vector<std::uint8_t> Container(int n, const std::vector<std::uint8_t>& tail)
{
    CByteWriter out;
    // Lead words run 1..n, so none is the zero word that the cases below use to end a container or
    // to mean "no models".
    for (int i = 0; i < n; ++i) {
        out.WriteU32(static_cast<std::uint32_t>(i + 1));
        Small("M" + std::to_string(i)).Write(out);
    }
    out.WriteBytes(tail);
    return out.Data();
}

class BfpTest : public ::testing::Test {
protected:
    void SetUp() override { CCoreServices::SetSettings(&settings); }
    void TearDown() override { CCoreServices::SetSettings(nullptr); }
    CMemorySettings settings;
};

} // namespace

TEST_F(BfpTest, FormsAndTrailingBytesRoundTrip)
{
    // models is the expected model count and single the expected m_SingleModel.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int models;
        int single;
    };
    std::vector<std::uint8_t> bare = Small("BARE").Bytes();
    std::vector<std::uint8_t> bareTail = bare;
    bareTail.push_back(0x42);
    const Case cases[] = {
        {"bare model", bare, 1, 1},
        {"bare model with bytes after it", bareTail, 1, 1},
        {"container with terminating word", Container(3, {0, 0, 0, 0}), 3, 0},
        {"container without terminating word", Container(3, {}), 3, 0},
        {"container with bytes after the terminating word", Container(2, {0, 0, 0, 0, 9, 9, 9}), 2, 0},
        {"container ending in a short word", Container(2, {5, 6}), 2, 0},
        {"first word zero", {0, 0, 0, 0, 1, 2, 3}, 0, 0},
        {"empty file", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBfp bfp(nullptr);
        bfp.LoadFromBuffer(c.bytes);
        EXPECT_EQ(bfp.GetModelCount(), c.models);
        EXPECT_EQ(bfp.m_SingleModel, c.single);
        if (c.models) {
            // A bare model reports lead word 0, while the first model of a container keeps its
            // lead word 1.
            EXPECT_EQ(bfp.GetModel(0)->m_LeadWord, c.single ? 0u : 1u);
        }
        // Every form must serialize back to exactly the bytes it was read from, including trailing
        // bytes, a short final word, a lone zero word and an empty file.
        EXPECT_EQ(bfp.Serialize(), c.bytes);
    }
}

TEST_F(BfpTest, ViewFlagsDecideVisibilityOfTheFirstSevenModels)
{
    settings.WriteInt("Settings", "showTreesM3d", 2); // only exactly 1 counts as on
    settings.WriteInt("Settings", "showHillsM3d", 0);
    CBfp bfp(nullptr);
    EXPECT_FALSE(bfp.m_ShowTrees);
    EXPECT_FALSE(bfp.m_ShowHills);
    // No showTrackM3d entry was written, so the track flag keeps its default of on.
    EXPECT_TRUE(bfp.m_ShowTrack);
    bfp.LoadFromBuffer(Container(9, {}));
    // With trees and hills off, only models 0 and 6 are hidden; models 7 and 8 lie past the first
    // seven and stay visible.
    const bool expected[9] = {false, true, true, true, true, true, false, true, true};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bfp.GetModel(i)->m_Visible, expected[i]) << i;

    CBfp bare(nullptr);
    bare.LoadFromBuffer(Small("BARE").Bytes());
    // A bare model is visible even with those flags off.
    EXPECT_TRUE(bare.GetModel(0)->m_Visible);
}

TEST_F(BfpTest, DestructorWritesFlagsOnlyWhenAsked)
{
    {
        CBfp bfp(nullptr);
        bfp.m_ShowCones = false;
    }
    // Without m_SaveFlags the destructor writes nothing to the settings.
    EXPECT_FALSE(settings.Has("Settings", "showConesM3d"));
    {
        CBfp bfp(nullptr);
        bfp.m_ShowCones = false;
        bfp.m_SaveFlags = true;
    }
    // With m_SaveFlags set, the flags are written out, the changed one as 0 and an untouched one
    // as 1.
    EXPECT_EQ(settings.GetInt("Settings", "showConesM3d", -1), 0);
    EXPECT_EQ(settings.GetInt("Settings", "showWallsM3d", -1), 1);
}

TEST_F(BfpTest, TreeNamesAndTreeEntryRemovedWithTheObject)
{
    CMemoryTree tree;
    TreeEntry entry;
    {
        CBfp bfp(nullptr);
        bfp.LoadFromBuffer(Container(8, {}));
        entry = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka File x", 2);
        // Gives the CBfp its tree and entry; leaving the scope below must then remove that entry.
        bfp.SetTreeEntry(&tree, entry);
        bfp.FillTree(entry, tree);
        std::vector<TreeEntry> models = tree.GetChildren(entry);
        ASSERT_EQ(models.size(), 8u);
        // Only the first three models get names; every later one is listed as "Unknown".
        const char* names[8] = {"Scenery", "Road", "Objects", "Unknown", "Unknown", "Unknown", "Unknown", "Unknown"};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(tree.GetText(models[static_cast<std::size_t>(i)]),
                      "subFiles = " + std::to_string(i) + " of 8 " + names[i]);
            EXPECT_EQ(tree.GetImage(models[static_cast<std::size_t>(i)]), 2);
            EXPECT_EQ(tree.GetEntryData(models[static_cast<std::size_t>(i)]), bfp.GetModel(i));
        }
    }
    // Destroying the CBfp removed its entry and all the model rows beneath it.
    EXPECT_FALSE(tree.Exists(entry));
    EXPECT_EQ(tree.GetChildren(tree.GetRootEntry()).size(), 0u);
}

TEST_F(BfpTest, SaveAndFailedSave)
{
    CTestFiles files;
    std::string path = files.Path("Track.bfp");
    std::vector<std::uint8_t> bytes = Container(2, {0, 0, 0, 0});
    CTestFiles::Write(path, bytes);
    CBfp bfp(nullptr);
    ASSERT_TRUE(bfp.Load(path));
    std::string copy = files.Path("Copy.bfp");
    ASSERT_TRUE(bfp.Save(copy));
    EXPECT_EQ(CTestFiles::Read(copy), bytes);

    // The folders in this path do not exist, so the save cannot create the file.
    std::string bad = files.Path("missing/folder/Track.bfp");
    std::string error;
    CReport report;
    EXPECT_FALSE(bfp.Save(bad, &error, &report));
    ASSERT_EQ(report.Messages().size(), 1u);
    // The program's words first, then the file and the reason.
    EXPECT_EQ(report.Messages()[0], "Failed to Save BFP file\n" + error);
    EXPECT_NE(error.find(bad), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(bad));

    CBfp missing(nullptr);
    // Loading a file that does not exist fails and leaves no models.
    EXPECT_FALSE(missing.Load(files.Path("nothing.bfp")));
    EXPECT_EQ(missing.GetModelCount(), 0);
}

TEST_F(BfpTest, ProximityEditGoesThroughEveryModelAndMeasuresFromTheOldPoint)
{
    CByteWriter out;
    out.WriteU32(1);
    Small("A", 0).Write(out);
    out.WriteU32(2);
    // The cast truncates 98302.5 to 98302, so B's vertex lies close to A's vertex at 0.
    Small("B", static_cast<std::int32_t>(1.5 * 65535)).Write(out);
    CBfp bfp(nullptr);
    bfp.LoadFromBuffer(out.Data());
    bfp.GetModel(1)->m_Visible = false; // hidden models take part too
    CVertex* edited = bfp.GetModel(0)->m_SubObjects.At<CM3dSubObject>(0)->GetVertex(0);
    std::ostringstream log;
    CCoreServices::SetOut(&log);
    // Moving A's vertex to x 100 also carries B's nearby vertex to 100, and the log gets one line
    // for each model visited.
    bfp.ProximityEdit(*edited, 100, 0, 0);
    CCoreServices::SetOut(nullptr);
    EXPECT_EQ(log.str(), "Proximity Edit->G\nProximity Edit->G\n");
    EXPECT_DOUBLE_EQ(bfp.GetModel(1)->m_SubObjects.At<CM3dSubObject>(0)->GetVertex(0)->m_X, 100);
}

TEST_F(BfpTest, SyntheticFilesRoundTrip)
{
    const std::string& dir = CTestFiles::SharedGame(false);
    for (const char* rel : {"/Data/BigFiles/Tracks/Demo.bfp", "/Data/Cars/MainCar7.m3d"}) {
        std::vector<std::uint8_t> bytes = CTestFiles::Read(dir + rel);
        CBfp bfp(nullptr);
        // Each synthetic file, including a bare .m3d, must load at least one model and serialize
        // to identical bytes.
        bfp.LoadFromBuffer(bytes);
        EXPECT_GT(bfp.GetModelCount(), 0) << rel;
        EXPECT_EQ(bfp.Serialize(), bytes) << rel;
    }
}
