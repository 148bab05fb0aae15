// Damage files: read, write the values read, read that again; the second
// read must give the same values. The tree must fill.

#include "CByteWriter.h"
#include "CDam.h"
#include "CFuzzChecks.h"
#include "CMemoryTree.h"

#include <sstream>

namespace {
// The program never writes damage files; this writes what a read gave.
std::vector<std::uint8_t> Write(const CDam& dam)
{
    CByteWriter out;
    for (std::int32_t v : dam.m_Values)
        out.WriteU16(v);
    return out.Take();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CDam first;
    first.LoadFromBuffer(std::vector<std::uint8_t>(data, data + size));
    if (first.GetCount() != static_cast<int>(size / 2))
        std::abort();
    std::vector<std::uint8_t> once = Write(first);

    CDam second;
    second.LoadFromBuffer(once);
    CFuzzChecks::SameBytes(once, Write(second), "damage file");

    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Damage fuzz", 2);
    first.FillTree(entry, tree);
    std::ostringstream text;
    tree.Print(text, entry);
    return 0;
}
