// Keep files: read, write, read again. Whatever the input, damaged or cut
// short, what the first read writes must read back as the same keep file:
// the second read writes the same bytes, and its fully expanded tree and its
// CSV export are those of the first. A read that calls itself exact must
// write the input back byte for byte (an unedited copy then writes the
// input as it is). A proximity edit must run on whatever was read.

#include "CBfpKeep.h"
#include "CFuzzChecks.h"
#include "CKeepCsv.h"
#include "CMemoryTree.h"
#include "CVertex.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
// The tree, fully expanded, without the file offsets at which the sections
// were read: where a section ran past its stated end and the file then
// ended early, the first save writes that section whole and the sections
// after it move on. Their sizes and contents stay.
std::string TreeText(CBfpKeep& keep)
{
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Keep fuzz", 2);
    keep.FillBranches(tree, entry);
    std::ostringstream text;
    tree.Print(text, entry);
    std::istringstream lines(text.str());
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CBfpKeep first;
    first.LoadFromBuffer(data, size);
    std::vector<std::uint8_t> once = first.Serialize();
    if (first.ReadExactly())
        CFuzzChecks::SameBytes(std::vector<std::uint8_t>(data, data + size), once, "keep file read exactly");

    CBfpKeep second;
    second.LoadFromBuffer(once);
    CFuzzChecks::SameBytes(once, second.Serialize(), "keep file");
    // Equal bytes written can still hide different objects read.
    CFuzzChecks::SameTree(TreeText(first), TreeText(second), "keep file");

    std::string csv = CKeepCsv::Build(first);
    if (csv != CKeepCsv::Build(second)) {
        std::fprintf(stderr, "keep file: the CSV of the second read differs\n");
        std::abort();
    }

    CVertex point(0, 0, 0);
    first.ProximityEdit(point, 1, 2, 3);
    first.Serialize();
    return 0;
}
