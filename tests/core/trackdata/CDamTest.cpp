/*
 * Tests CDam, which reads a damage file as two-byte little-endian values and lists them in the
 * tree under one "Damage Data n" entry, with one child per value shown in decimal and hex. The
 * tests also check that a long file keeps every value and that loading a missing path fails with
 * an error message.
 */
#include "CDam.h"
#include "CMemoryTree.h"
#include "CSynthGame.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

namespace {
// Collects the text of each entry, in order, so a whole list of children can be compared at once.
std::vector<std::string> Texts(const CMemoryTree& tree, const std::vector<TreeEntry>& entries)
{
    std::vector<std::string> t;
    for (TreeEntry e : entries)
        t.push_back(tree.GetText(e));
    return t;
}
} // namespace

TEST(CDamTest, ReadsWholeValuesAndListsThem)
{
    struct Case {
        std::vector<std::uint8_t> data;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {{}, {}},
        {{1, 0, 0xFF, 0xFF, 0x34, 0x12, 9}, {"[0] 1 (0x1)", "[1] 65535 (0xffff)", "[2] 4660 (0x1234)"}},
    };
    for (const Case& c : cases) {
        CDam dam;
        dam.LoadFromBuffer(c.data);
        CMemoryTree tree;
        TreeEntry e = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka Damage File x", 2);
        dam.FillTree(e, tree);
        ASSERT_EQ(tree.GetChildren(e).size(), 1u);
        TreeEntry data = tree.GetChildren(e)[0];
        EXPECT_EQ(tree.GetText(data), "Damage Data " + std::to_string(c.children.size()));
        EXPECT_EQ(tree.GetImage(data), 2);
        EXPECT_EQ(Texts(tree, tree.GetChildren(data)), c.children);
    }
}

TEST(CDamTest, MoreThan4000ValuesAreAllKept)
{
    // 4500 values, each with its low byte set to i & 0xFF and a zero high byte.
    std::vector<std::uint8_t> data(2 * 4500);
    for (std::size_t i = 0; i < 4500; ++i)
        data[2 * i] = static_cast<std::uint8_t>(i & 0xFF);
    CDam dam;
    dam.LoadFromBuffer(data);
    ASSERT_EQ(dam.GetCount(), 4500);
    EXPECT_EQ(dam.m_Values[4499], 4499 & 0xFF);
}

TEST(CDamTest, SyntheticDamageFileLoads)
{
    CDam dam;
    ASSERT_TRUE(dam.Load(CSynthGame::DamageFile(CTestFiles::SharedGame())));
    EXPECT_GT(dam.GetCount(), 0);
    CDam missing;
    std::string error;
    // A missing path fails and leaves a message in error.
    EXPECT_FALSE(missing.Load("/no/such/Standard.dam", &error));
    EXPECT_FALSE(error.empty());
}
