/*
 * Tests CM3d, a model read from a byte stream and written back to one. CModelBytes lays out files
 * field by field, the Read and Write helpers run a CM3d over them, and the tests compare fields,
 * labels, tree entries and rewritten bytes. A model is built with null arguments and filled only
 * by Read, which may stop part-way and still leave a model that can be written out. The tree tests
 * fill a CMemoryTree through FillTree and check its text, images and children, including a
 * sub-object branch that is added only when the entry is expanded. CountingBuf lets a huge printed
 * tree be counted by lines without being stored.
 */
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMemoryTree.h"
#include "CModelBytes.h"
#include "CPolygon.h"
#include "CVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace {

// An output that counts what is written to it and keeps nothing.
struct CountingBuf : std::streambuf {
    // Newlines seen so far; nothing else of the output is kept.
    std::size_t lines = 0;

protected:
    int overflow(int c) override
    {
        // Single characters arrive here because no put area is ever set. Returning c rather than
        // EOF tells the stream that the write succeeded.
        lines += c == '\n';
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // Bulk writes land here; reporting all n bytes as written keeps the stream out of its
        // failed state.
        lines += static_cast<std::size_t>(std::count(s, s + n, '\n'));
        return n;
    }
};

std::unique_ptr<CM3d> Read(const std::vector<std::uint8_t>& bytes, bool* complete = nullptr)
{
    // Built with null and 0 so that everything it holds comes from Read. The model is returned
    // even when Read fails, so tests can inspect what a cut file left behind.
    auto model = std::make_unique<CM3d>(nullptr, 0);
    CByteReader in(bytes);
    bool ok = model->Read(in);
    // complete receives Read's result only when a pointer is given.
    if (complete)
        *complete = ok;
    return model;
}

std::vector<std::uint8_t> Write(const CM3d& model)
{
    CByteWriter out;
    model.Write(out);
    return out.Data();
}

CModelBytes OneTriangle()
{
    // One model with a placing block at 10, 20, 30, one sub-object ROCK with three equal vertices
    // and one polygon over them, and two texture names. Each field gets a distinct value so that a
    // swapped field shows up.
    CModelBytes m;
    m.unk4 = 4;
    m.unk2 = 2;
    m.offsetToNext = 0x1234;
    m.blocks.push_back(CModelBytes::Placing(-1, 0, 1, 10, 20, 30));
    CModelBytes::Sub s;
    s.name = "ROCK";
    s.size = 7;
    s.sizeHi = 1;
    for (int i = 0; i < 14; ++i)
        s.header[i] = static_cast<std::uint16_t>(i + 1);
    CModelBytes::Vertex v;
    // Coordinates are stored as fixed point over 65535: 65535 reads as 1.0, -1 as -1 / 65535 and
    // 131070 as 2.0.
    v.x = 65535;
    v.y = -1;
    v.z = 131070;
    // U and V read back as 512 and 256; labels print them divided by 256, as 2.0 and 1.0.
    v.u = 512;
    v.v = 256;
    v.a = 7;
    v.b = 9;
    v.unks[0] = 11;
    v.unks[6] = 17;
    s.verts = {v, v, v};
    CModelBytes::Polygon p;
    p.lead = 3;
    p.p1 = 0;
    p.p2 = 1;
    p.p3 = 2;
    p.tex = 1;
    p.r1 = 0xAA;
    p.g1 = 0xBB;
    p.b1 = 0xCC;
    p.f1 = 0xDD;
    p.c2[0] = 1;
    p.c2[1] = 2;
    p.c2[2] = 3;
    p.c2[3] = 4;
    p.unk5 = 99;
    s.polys = {p};
    m.subs.push_back(s);
    m.textures = {"GRASS", "ROAD"};
    return m;
}

} // namespace

TEST(M3d, ReadsEveryFieldInFileOrder)
{
    auto model = Read(OneTriangle().Bytes());
    EXPECT_EQ(model->m_Unk4, 4);
    EXPECT_EQ(model->m_Unk2, 2);
    EXPECT_EQ(model->m_OffsetToNextM3D, 0x1234);
    EXPECT_EQ(model->m_NumberTextureFiles, 2);
    // Texture names are indexed from 0, so 1 is the second name, and 2, past the end, gives an
    // empty string.
    EXPECT_EQ(model->GetTextureName(1), "ROAD");
    EXPECT_EQ(model->GetTextureName(2), "");
    ASSERT_EQ(model->m_SubObjects.GetCount(), 1);
    CM3dSubObject* sub = model->m_SubObjects.At<CM3dSubObject>(0);
    EXPECT_EQ(sub->GetName(), "ROCK");
    EXPECT_EQ(sub->m_Size, 7);
    EXPECT_EQ(sub->m_SizeHi, 1);
    EXPECT_EQ(sub->m_Header[13], 14);
    EXPECT_EQ(sub->m_FilePosition, 32 + 82 + 12);
    CVertex* v = sub->GetVertex(0);
    EXPECT_DOUBLE_EQ(v->m_X, 1.0);
    EXPECT_DOUBLE_EQ(v->m_Y, -1.0 / 65535.0);
    EXPECT_DOUBLE_EQ(v->m_Z, 2.0);
    EXPECT_EQ(v->m_U, 512);
    EXPECT_EQ(v->m_V, 256);
    EXPECT_EQ(v->m_UnksA, 7);
    EXPECT_EQ(v->m_UnksB, 9);
    CPolygon* p = sub->m_Polygons.At<CPolygon>(0);
    EXPECT_EQ(p->m_Col1[0], 0xAA); // red
    EXPECT_EQ(p->m_Col1[1], 0xBB); // green
    EXPECT_EQ(p->m_Col1[2], 0xCC); // blue
    EXPECT_EQ(p->m_Col1[3], 0xDD);
    EXPECT_EQ(p->m_Col2[0], 1);
    EXPECT_EQ(p->m_Unk5, 99);
    EXPECT_EQ(p->m_Lead, 3);
}

TEST(M3d, RoundTripsByteForByte)
{
    CModelBytes m = OneTriangle();
    // Blocks of unusual lengths, more than 100 values, more than 21 names.
    CModelBytes::Block none;
    none.length = 2;
    CModelBytes::Block four;
    four.values = {1, -1, 0x7FFF, -32768};
    CModelBytes::Block odd;
    odd.length = 11;
    odd.values = {0, 5, 6, 7};
    CModelBytes::Block big;
    big.values.assign(150, -2);
    big.values[1] = 0;
    m.blocks.push_back(none);
    m.blocks.push_back(four);
    m.blocks.push_back(odd);
    m.blocks.push_back(big);
    for (int i = 0; i < 40; ++i)
        m.textures.push_back("T" + std::to_string(i));
    std::vector<std::uint8_t> bytes = m.Bytes();
    bool complete = false;
    auto model = Read(bytes, &complete);
    EXPECT_TRUE(complete);
    // Block 0 is the placing block from OneTriangle, so the added blocks are 1 to 4. A block
    // declared 2 long holds no values.
    EXPECT_EQ(model->m_Blocks.At<CM3dInfo>(1)->GetValueCount(), 0);
    EXPECT_EQ(model->m_Blocks.At<CM3dInfo>(2)->GetValueCount(), 4);
    EXPECT_EQ(model->m_Blocks.At<CM3dInfo>(3)->GetValueCount(), 4); // 11 / 2 - 1
    EXPECT_EQ(model->m_Blocks.At<CM3dInfo>(4)->GetValueCount(), 150);
    // The 2 texture names from OneTriangle plus the 40 added here.
    EXPECT_EQ(model->GetTextureCount(), 42);
    // Writing the read model must give back the input bytes exactly, blocks of odd length
    // included.
    EXPECT_EQ(Write(*model), bytes);
}

TEST(M3d, SixteenBitValuesAndParents)
{
    CModelBytes m;
    // The first argument is the parent block index: -1 for none, or 99 for a block that does not
    // exist; both leave m_Parent null.
    m.blocks.push_back(CModelBytes::Placing(-1, 0, 0));
    m.blocks.push_back(CModelBytes::Placing(0, 0, 0));
    m.blocks.push_back(CModelBytes::Placing(-1, 0, 0));
    m.blocks.push_back(CModelBytes::Placing(99, 0, 0)); // no such block
    m.blocks.push_back(CModelBytes::Placing(1, 0, 0));
    // 0x8000 in a 16-bit slot reads back as -32768, because values are signed.
    m.blocks[2].values[5] = 0x8000;
    auto model = Read(m.Bytes());
    auto block = [&](int i) { return model->m_Blocks.At<CM3dInfo>(i); };
    EXPECT_EQ(block(0)->m_Parent, nullptr);
    EXPECT_EQ(block(1)->m_Parent, block(0));
    // Value 1 holds the parent index, here -1.
    EXPECT_EQ(block(2)->GetValue(1), -1);
    EXPECT_EQ(block(2)->m_Parent, nullptr);
    EXPECT_EQ(block(2)->GetValue(5), -32768);
    EXPECT_EQ(block(3)->m_Parent, nullptr);
    EXPECT_EQ(block(4)->m_Parent, block(1));
    // Children lists only point at blocks, which m_Blocks holds.
    EXPECT_EQ(block(0)->m_Children.GetCount(), 1);
    EXPECT_EQ(block(1)->m_Children.GetAt(0), block(4));
    EXPECT_FALSE(block(0)->m_Children.IsOwnedAt(0));
}

TEST(M3d, CutShortFilesKeepWholeRecordsAndNeverOverAllocate)
{
    std::vector<std::uint8_t> full = OneTriangle().Bytes();
    // Every possible cut: reading must stop cleanly and the written model
    // must read back the same.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        bool complete = true;
        auto model = Read(part, &complete);
        EXPECT_FALSE(complete) << cut;
        std::vector<std::uint8_t> once = Write(*model);
        // Cuts of 32 bytes or more must write a model that reads back complete and rewrites to the
        // same bytes. Shorter cuts are checked only for stopping cleanly.
        if (cut >= 32) {
            auto again = Read(once, &complete);
            EXPECT_TRUE(complete) << cut;
            EXPECT_EQ(Write(*again), once) << cut;
        }
    }
    // Counts far beyond the bytes present.
    CModelBytes m;
    // Huge block, sub-object and texture counts with no data behind them: Read must stop at the
    // end of the input and create none of them.
    m.blockCount = 65535;
    m.subCount = 65535;
    m.textureCount = 0x7FFFFFFF;
    auto model = Read(m.Bytes());
    EXPECT_EQ(model->m_Blocks.GetCount(), 0);
    EXPECT_EQ(model->m_SubObjects.GetCount(), 0);
    EXPECT_EQ(model->GetTextureCount(), 0);
}

TEST(M3d, VerticesRoundTripTheirFixedValues)
{
    struct Case {
        std::int32_t stored;
        double value;
    };
    // The stored value is divided by 65535; 0x7FFFFFFF must also write back to the same bytes.
    const Case cases[] = {{65535, 1.0}, {-1, -1.0 / 65535.0}, {0, 0.0}, {0x7FFFFFFF, 0x7FFFFFFF / 65535.0}};
    for (const Case& c : cases) {
        CModelBytes m;
        CModelBytes::Sub s;
        s.name = "S";
        CModelBytes::Vertex v;
        v.x = c.stored;
        s.verts = {v};
        m.subs = {s};
        std::vector<std::uint8_t> bytes = m.Bytes();
        auto model = Read(bytes);
        EXPECT_DOUBLE_EQ(model->m_SubObjects.At<CM3dSubObject>(0)->GetVertex(0)->m_X, c.value);
        EXPECT_EQ(Write(*model), bytes) << c.stored;
    }
}

TEST(M3d, Labels)
{
    auto model = Read(OneTriangle().Bytes());
    CM3dSubObject* sub = model->m_SubObjects.At<CM3dSubObject>(0);
    // Coordinates print with two decimals and U and V are divided by 256, followed by the two
    // named unknowns and the seven unks values.
    EXPECT_EQ(sub->GetVertex(0)->GetLabel(0),
              "[0] x=1.00 y=-0.00 z=2.00 U=2.000000 V=1.000000 (Unks= 7 9 11 0 0 0 0 0 17)");
    EXPECT_EQ(sub->m_Polygons.At<CPolygon>(0)->GetLabel(),
              "(p1=0 p2=1 p3=2) Texture = 1 Unk5 = 99 p1Col=(aabbcc dd) p2Col=(010203 04) p3Col=(000000 00)");
    // The second bracket stays empty for a four-letter name.
    EXPECT_EQ(sub->GetLabel(), "[ROCK] [] Pts=3 Polys=1");
    CM3dInfo block(nullptr);
    block.m_Values = {0, -1, 2};
    EXPECT_EQ(block.GetValuesLine(), "3: 0,-1,2");
    // Twelve characters with no terminating zero: the label shows all twelve in the first bracket
    // and the last four in the second.
    char longName[12] = {'T', 'R', 'E', 'E', 'S', 'T', 'U', 'M', 'P', 'S', '0', '1'};
    CM3dSubObject named(nullptr, nullptr, longName);
    EXPECT_EQ(named.GetLabel(), "[TREESTUMPS01] [PS01] Pts=0 Polys=0");
}

TEST(M3d, TreeOfAnEmptyModel)
{
    CModelBytes m;
    auto model = Read(m.Bytes());
    CMemoryTree tree;
    TreeEntry top = tree.AddTreeEntry(tree.GetRootEntry(), "model", 2);
    model->FillTree(top, tree);
    std::ostringstream out;
    tree.Print(out, top);
    // An empty model still fills every header line and every top-level group, each with zero
    // counts.
    EXPECT_EQ(out.str(), "model\n"
                         "  M3d Header 0\n"
                         "    Num Files 0\n"
                         "    Unk2 0\n"
                         "    Unk4 0\n"
                         "    m_NumberTextureFiles? (Possibly Hash Table) 0\n"
                         "    m_NumberOfBlocksInM3d 0\n"
                         "    m_OffsetToNextM3D 0 0\n"
                         "  Textures? 0\n"
                         "  Object Info 0\n"
                         "  Object Info As Tree\n");
}

TEST(M3d, TreeEntriesBlocksAndLazySubObjectBranch)
{
    CModelBytes m = OneTriangle();
    // Two more blocks under block 0. The second names a sub-object the model lacks, so its entry
    // text is empty.
    m.blocks.push_back(CModelBytes::Placing(0, 0, 0));
    m.blocks.push_back(CModelBytes::Placing(0, 5, 2)); // places nothing that exists
    auto model = Read(m.Bytes());
    CMemoryTree tree;
    TreeEntry top = tree.AddTreeEntry(tree.GetRootEntry(), "model", 2);
    model->FillTree(top, tree);

    std::vector<TreeEntry> children = tree.GetChildren(top);
    // Header, textures, object info and object info as tree come first, then one entry for each
    // sub-object, so index 4 is ROCK.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(tree.GetText(children[4]), "[0] [ROCK] [] Pts=3 Polys=1");
    EXPECT_EQ(tree.GetEntryData(children[4]), model->m_SubObjects.GetAt(0));
    ASSERT_EQ(tree.GetChildren(children[4]).size(), 1u);
    // FillTree does not build the sub-object branch; a single placeholder stands in until the
    // entry is expanded.
    EXPECT_EQ(tree.GetText(tree.GetChildren(children[4])[0]), "subTree Not Loaded");

    // Expanding twice adds the branch once.
    tree.Expand(children[4]);
    tree.Expand(children[4]);
    std::vector<TreeEntry> branch = tree.GetChildren(children[4]);
    // Size, size high byte, the 14 header values, then points and polygons.
    ASSERT_EQ(branch.size(), 5u);
    EXPECT_EQ(tree.GetText(branch[0]), "[122] Size? = 7");
    EXPECT_EQ(tree.GetText(branch[1]), "Size?(hi byte) = 1");
    EXPECT_EQ(tree.GetText(branch[2]), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 ");
    EXPECT_EQ(tree.GetText(branch[3]), "Points");
    EXPECT_EQ(tree.GetChildren(branch[3]).size(), 3u);
    // Point entries use image 5 and polygon entries image 3.
    EXPECT_EQ(tree.GetImage(tree.GetChildren(branch[3])[0]), 5);
    EXPECT_EQ(tree.GetChildren(branch[4]).size(), 1u);
    EXPECT_EQ(tree.GetImage(tree.GetChildren(branch[4])[0]), 3);

    // Object info: entry texts and the block tree.
    std::vector<TreeEntry> blocks = tree.GetChildren(children[2]);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(tree.GetText(blocks[0]), "[ROCK]");
    // Block 1 places no sub-object and shows as Empty Grid; block 2 points at a missing sub-object
    // and shows nothing.
    EXPECT_EQ(tree.GetText(blocks[1]), "Empty Grid");
    EXPECT_EQ(tree.GetText(blocks[2]), "");
    std::vector<TreeEntry> first = tree.GetChildren(blocks[0]);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(tree.GetText(first[1]), "x=10");
    EXPECT_EQ(tree.GetText(first[2]), "y=20");
    EXPECT_EQ(tree.GetText(first[3]), "z=30");
    // Entries 1 to 3 give the placing position from values 10, 20 and 30; entry 4 names sub-object
    // 0 of 1.
    EXPECT_EQ(tree.GetText(first[4]), "subFiles=0 of 1 ROCK");
    std::vector<TreeEntry> asTree = tree.GetChildren(children[3]);
    ASSERT_EQ(asTree.size(), 1u);
    // Block 0 is the only root, with blocks 1 and 2 as its children.
    EXPECT_EQ(tree.GetChildren(asTree[0]).size(), 2u);
}

TEST(M3d, DeepBlockChainsDoNotExhaustTheStack)
{
    CModelBytes m;
    for (int i = 0; i < 60000; ++i) {
        CModelBytes::Block b;
        // Value 1 is the parent index, so block i sits under block i - 1 and block 0 under none:
        // one chain 60000 deep.
        b.values = {0, i - 1};
        m.blocks.push_back(b);
    }
    auto model = Read(m.Bytes());
    CMemoryTree tree;
    TreeEntry top = tree.AddTreeEntry(tree.GetRootEntry(), "model", 2);
    model->FillTree(top, tree);
    // The printed tree is indented by its depth, gigabytes of spaces at
    // this depth: count its lines instead of keeping them.
    CountingBuf counted;
    std::ostream out(&counted);
    tree.Print(out, top);
    // At least one line per block, so FillTree and Print walked the whole chain.
    EXPECT_GT(counted.lines, 60000u);
}

TEST(M3d, BlockEditorStoresTruncatedValues)
{
    auto model = Read(OneTriangle().Bytes());
    CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(0);
    EXPECT_EQ(block->GetX(), 10);
    // Values are truncated toward zero and clamped to the 16-bit range: 12.9 gives 12, -3.7 gives
    // -3 and 1e9 gives 32767.
    block->PlaceAt(12.9, -3.7, 1e9);
    EXPECT_EQ(block->GetX(), 12);
    EXPECT_EQ(block->GetY(), -3);
    EXPECT_EQ(block->GetZ(), 32767);
}

TEST(M3d, ProximityEditMovesVerticesCloserThanTwo)
{
    CModelBytes m;
    m.blocks.push_back(CModelBytes::Placing(-1, 0, 1, 500, 500, 500)); // block offset is not added
    CModelBytes::Sub s;
    s.name = "S";
    const double distances[] = {0.0, 1.99, 2.0, 3.0};
    for (double d : distances) {
        CModelBytes::Vertex v;
        // x holds the distance from the origin in fixed point, d * 65535.
        v.x = static_cast<std::int32_t>(d * 65535);
        s.verts.push_back(v);
    }
    m.subs = {s};
    auto model = Read(m.Bytes());
    std::ostringstream out;
    // Captures the printed line; the output is set back to null before the stream goes out of
    // scope.
    CCoreServices::SetOut(&out);
    CVertex point(0, 0, 0);
    // Vertices nearer than 2 to the origin move to (7, 8, 9); the one at exactly 2 and the one at
    // 3 stay where they are.
    model->ProximityEdit(point, 7, 8, 9);
    CCoreServices::SetOut(nullptr);
    EXPECT_EQ(out.str(), "Proximity Edit->GG\n");
    CM3dSubObject* sub = model->m_SubObjects.At<CM3dSubObject>(0);
    EXPECT_DOUBLE_EQ(sub->GetVertex(0)->m_X, 7);
    EXPECT_DOUBLE_EQ(sub->GetVertex(1)->m_Y, 8);
    // A distance of 2.0 is not nearer than 2, so this vertex keeps x = 2.
    EXPECT_DOUBLE_EQ(sub->GetVertex(2)->m_X, 2.0);
    EXPECT_DOUBLE_EQ(sub->GetVertex(3)->m_Z, 0);
}

// The point editor a double click opens is the editor's (tests/app).
TEST(M3d, VertexClickAndShowDataText)
{
    CVertex v(1, 2, 3);
    EXPECT_TRUE(v.m_Visible);
    // Each click flips the selection.
    v.OnClick();
    EXPECT_TRUE(v.m_Selected);
    v.OnClick();
    EXPECT_FALSE(v.m_Selected);
    CPolygon p;
    // A polygon has no data view of its own and returns this fixed text.
    EXPECT_EQ(p.ShowData(), "Current I Do not know how to show you data on this type");
}
