// Keep files: read, write, read again; the second read must give what the
// first gave (compared through what they write). The tree, the CSV export
// and a proximity edit must run on whatever was read.

#include "CBfpKeep.h"
#include "CFuzzChecks.h"
#include "CKeepCsv.h"
#include "CMemoryTree.h"
#include "CVertex.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
// Whether the file holds a run of block pairs. A run ends at the pair that
// starts what follows it; when the file ends early, what the writer puts
// after the run (counts that describe what was kept) can continue it when
// read again, so such a file need not come back the same.
bool HasRuns(const CBfpKeep& keep)
{
    for (const CBfpKeep::BlockTable& table : keep.m_BlockTables)
        for (const auto& record : table)
            if (record->m_A == 0xFFFF)
                return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CBfpKeep first;
    first.LoadFromBuffer(data, size);
    std::vector<std::uint8_t> once = first.Serialize();

    CBfpKeep second;
    second.LoadFromBuffer(once);
    // A file that ended early is compared too, unless its block runs or a
    // section that ran into the next one make where things end depend on
    // what was never there.
    const bool comparable =
        !first.m_ReadShort || (!HasRuns(first) && first.m_PhysicalOverrun == 0 && first.m_AIOverrun == 0);
    if (comparable)
        CFuzzChecks::SameBytes(once, second.Serialize(), "keep file");
    else
        second.Serialize();

    // The trees of both reads, fully expanded, must read the same: equal
    // bytes written can still hide different objects read.
    std::string texts[2];
    CBfpKeep* reads[2] = {&first, &second};
    for (int r = 0; r < 2; ++r) {
        CMemoryTree tree;
        TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Keep fuzz", 2);
        reads[r]->FillBranches(tree, entry);
        std::ostringstream text;
        tree.Print(text, entry);
        // Section sizes and offsets are left out: the writer recomputes the
        // AI size, and sections after a damaged one move.
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find("size=") == std::string::npos)
                texts[r] += line + '\n';
    }
    if (comparable && texts[0] != texts[1]) {
        std::fprintf(stderr, "keep file: the tree of the second read differs\n");
        std::abort();
    }

    std::string csv = CKeepCsv::Build(first);
    if (comparable && csv != CKeepCsv::Build(second)) {
        std::fprintf(stderr, "keep file: the CSV of the second read differs\n");
        std::abort();
    }

    CVertex point(0, 0, 0);
    first.ProximityEdit(point, 1, 2, 3);
    first.Serialize();
    return 0;
}
