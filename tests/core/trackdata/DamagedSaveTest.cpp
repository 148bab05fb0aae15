// Saving a damaged file settles at once. Whatever was cut off or changed,
// what the first save writes reads back as the same data (the same fully
// expanded tree), and saving that again gives the same bytes. Every kind of
// file the program writes back, taken from a small synthetic game, cut at
// many lengths and with single bytes changed.

#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CMemorySettings.h"
#include "CMemoryTree.h"
#include "CTestFiles.h"

#include "CCoreServicesTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What one read of a file gives: its tree and what it writes.
struct Reading {
    std::string tree;
    Bytes bytes;
};

std::string Print(CMemoryTree& tree, TreeEntry entry)
{
    std::ostringstream text;
    tree.Print(text, entry);
    return text.str();
}

Reading ReadKeep(const Bytes& data)
{
    CBfpKeep keep;
    keep.LoadFromBuffer(data);
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Keep", 2);
    keep.FillBranches(tree, entry);
    return {Print(tree, entry), keep.Serialize()};
}

Reading ReadBigFile(const Bytes& data)
{
    CBfp bfp(nullptr);
    bfp.LoadFromBuffer(data);
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Big file", 2);
    bfp.FillTree(entry, tree);
    return {Print(tree, entry), bfp.Serialize()};
}

Reading ReadArchive(const Bytes& data)
{
    CBfa bfa;
    bfa.LoadFromBuffer(data);
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Archive", 2);
    bfa.FillTree(entry, tree);
    return {Print(tree, entry), bfa.Serialize()};
}

// The tree without the file offsets at which the keep file's sections were
// read. Where a section ran past its stated end and the file then ended
// early, the first save writes that section whole, and the ones after it
// move on: the same data at other places.
std::string WithoutSectionStarts(const std::string& tree)
{
    std::istringstream lines(tree);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        std::size_t open = line.find_first_not_of(' ');
        std::size_t close = line.find(']');
        if (open != std::string::npos && line[open] == '[' && close != std::string::npos &&
            line.find("size=", close) != std::string::npos)
            line.erase(open, close + 1 - open);
        out += line + '\n';
    }
    return out;
}

// The first line where two trees differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    for (int n = 1;; ++n) {
        std::string la, lb;
        bool moreA = static_cast<bool>(std::getline(x, la)), moreB = static_cast<bool>(std::getline(y, lb));
        if (!moreA && !moreB)
            return std::string();
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(n) + ":\n  " + (moreA ? la : "(end)") + "\n  " + (moreB ? lb : "(end)");
    }
}

struct Kind {
    const char* name;
    const char* path; // in the synthetic game
    Reading (*read)(const Bytes&);
};

// Every kind of file that "zelka copy" writes back (lap and damage files are
// only read).
const Kind kKinds[] = {
    {"track big file", "Data/BigFiles/Tracks/Demo.bfp", ReadBigFile},
    {"objects file", "Data/BigFiles/Data/Demo_Free.bfp", ReadBigFile},
    {"keep file", "Data/BigFiles/Data/Demo_Keep.bfp", ReadKeep},
    {"track textures", "Data/BFAs/Demo.bfa", ReadArchive},
    {"car textures", "Data/BFAs/MainCar7.bfa", ReadArchive},
    {"bare model", "Data/Cars/MainCar7.m3d", ReadBigFile},
};

struct Damage {
    std::string what;
    Bytes bytes;
};

// Every length below 64 (headers), then lengths spread over the whole file
// at steps that are not a multiple of 4, so that cuts fall inside words as
// well as between them.
std::vector<Damage> Cuts(const Bytes& whole)
{
    std::vector<Damage> cuts;
    const std::size_t step = whole.size() / 100 | 1;
    for (std::size_t n = 0; n < whole.size(); n += n < 64 ? 1 : step)
        cuts.push_back(
            {"cut to " + std::to_string(n) + " bytes", Bytes(whole.begin(), whole.begin() + static_cast<long>(n))});
    return cuts;
}

// One byte changed, at places spread over the whole file: all bits, the
// lowest or the highest of the byte.
std::vector<Damage> Flips(const Bytes& whole)
{
    std::vector<Damage> flips;
    const std::uint8_t masks[] = {0xFF, 0x01, 0x80};
    const std::size_t step = whole.size() / 80 | 1;
    int k = 0;
    for (std::size_t at = 0; at < whole.size(); at += at < 32 ? 1 : step, ++k) {
        Damage d{"byte " + std::to_string(at) + " ^ " + std::to_string(masks[k % 3]), whole};
        d.bytes[at] ^= masks[k % 3];
        flips.push_back(d);
    }
    return flips;
}

class DamagedSaveTest : public CCoreServicesTest {
protected:
    // The first save of the damaged bytes reads back with the same tree and
    // is written again unchanged.
    static void ExpectSettled(const Kind& kind, const Damage& damage, bool sameSectionStarts)
    {
        const Reading first = kind.read(damage.bytes);
        const Reading second = kind.read(first.bytes);
        if (sameSectionStarts)
            EXPECT_EQ(FirstDifference(first.tree, second.tree), "") << kind.name << ", " << damage.what;
        else
            EXPECT_EQ(FirstDifference(WithoutSectionStarts(first.tree), WithoutSectionStarts(second.tree)), "")
                << kind.name << ", " << damage.what;
        EXPECT_TRUE(second.bytes == first.bytes)
            << kind.name << ", " << damage.what << ": " << first.bytes.size() << " bytes, then " << second.bytes.size();
    }
};

TEST_F(DamagedSaveTest, UndamagedFilesAreWrittenBackUnchanged)
{
    for (const Kind& kind : kKinds) {
        const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/" + kind.path);
        ASSERT_FALSE(whole.empty()) << kind.path;
        EXPECT_EQ(kind.read(whole).bytes, whole) << kind.name;
    }
}

TEST_F(DamagedSaveTest, AFileCutShortSettlesOnTheFirstSave)
{
    for (const Kind& kind : kKinds) {
        const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/" + kind.path);
        // Nothing ran past its end before the cut: every section is
        // written where it was read.
        for (const Damage& cut : Cuts(whole))
            ExpectSettled(kind, cut, true);
    }
}

TEST_F(DamagedSaveTest, AFileWithAByteChangedSettlesOnTheFirstSave)
{
    for (const Kind& kind : kKinds) {
        const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/" + kind.path);
        for (const Damage& flip : Flips(whole))
            ExpectSettled(kind, flip, false);
    }
}

TEST_F(DamagedSaveTest, ACutKeepFileSavedAgainAndAgainKeepsItsSize)
{
    // Cut inside the long run of pairs of the physical section's block
    // tables: the counts written after the run must not continue it.
    const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/Data/BigFiles/Data/Demo_Keep.bfp");
    ASSERT_GT(whole.size(), 3000u);
    Bytes bytes(whole.begin(), whole.begin() + 3000);
    std::vector<std::size_t> sizes;
    for (int save = 0; save < 3; ++save) {
        bytes = ReadKeep(bytes).bytes;
        sizes.push_back(bytes.size());
    }
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_EQ(sizes[2], sizes[0]);
}

TEST_F(DamagedSaveTest, ACutKeepFileSavedOnceReadsBackUndamaged)
{
    // The first read of a cut file reports its damage; the file saved from
    // it has size words that describe what it holds. Cuts inside each of
    // the sections, and before the boundary section (read as nothing).
    const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/Data/BigFiles/Data/Demo_Keep.bfp");
    ASSERT_GT(whole.size(), 1000u);
    const std::size_t cuts[] = {
        100, 2999, whole.size() / 2, whole.size() * 3 / 4 + 1, whole.size() - 30, whole.size() - 1};
    for (std::size_t n : cuts) {
        CBfpKeep cut;
        cut.LoadFromBuffer(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        ASSERT_TRUE(cut.m_ReadShort) << n;
        const Bytes saved = cut.Serialize();
        CBfpKeep again;
        again.LoadFromBuffer(saved);
        const std::vector<std::string>& messages = again.LoadMessages();
        EXPECT_TRUE(messages.empty()) << "cut to " << n << ": " << (messages.empty() ? "" : messages.front());
        EXPECT_TRUE(again.ReadExactly()) << "cut to " << n;
        EXPECT_EQ(again.Serialize(), saved) << "cut to " << n;
    }
}

TEST_F(DamagedSaveTest, AWholeKeepFileWithAWrongBoundarySizeKeepsItsWords)
{
    // A file whose boundary size word disagrees with its data, but that
    // holds every point and item the section counts, is reported and written
    // back as it was: only a file that ended inside the data is mended.
    const Bytes whole = CTestFiles::Read(CTestFiles::SharedGame() + "/Data/BigFiles/Data/Demo_Keep.bfp");
    CBfpKeep intact;
    intact.LoadFromBuffer(whole);
    ASSERT_TRUE(intact.ReadExactly());
    const std::size_t at = static_cast<std::size_t>(intact.m_Offset5);
    const std::size_t dataEnd = whole.size() - intact.m_Trailer.size();
    ASSERT_LT(at + 12, dataEnd);
    struct Case {
        const char* what;
        long change;                     // added to the size word
        std::vector<std::uint8_t> after; // bytes after the boundary data
    } cases[] = {
        {"eight bytes fewer than the data", -8, {}},
        {"eight bytes fewer, bytes after it", -8, {1, 2, 3}},
        {"past the end of a file that ends with the data", 8, {}},
        {"far past the end of a file that ends with the data", 0x100000, {}},
        {"past the end, some bytes after the data", 100, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(dataEnd));
        bytes.insert(bytes.end(), c.after.begin(), c.after.end());
        const std::uint32_t size = static_cast<std::uint32_t>(dataEnd - at - 4 + c.change);
        for (int b = 0; b < 4; ++b)
            bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(size >> (8 * b));
        CBfpKeep damaged;
        damaged.LoadFromBuffer(bytes);
        const std::vector<std::string>& messages = damaged.LoadMessages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages.front().rfind("Wall Data Mismatch", 0), 0u) << c.what << ": " << messages.front();
        EXPECT_FALSE(damaged.m_ReadShort) << c.what;
        EXPECT_EQ(damaged.m_BoundarySize, static_cast<std::int32_t>(size)) << c.what;
        EXPECT_TRUE(damaged.Serialize() == bytes) << c.what;
    }
}

} // namespace
