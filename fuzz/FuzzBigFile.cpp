// Big files and bare models: read, write, read again. Whatever the input,
// the second read must give what the first gave: the same bytes written and
// the same fully expanded tree. A read that calls itself exact must write
// the input back byte for byte (an unedited copy then writes the input as
// it is). A proximity edit must run on whatever was read.

#include "CBfp.h"
#include "CFuzzChecks.h"
#include "CMemoryTree.h"
#include "CVertex.h"

#include <sstream>

namespace {
// The model tree fully expanded (sub-object branches included).
std::string TreeText(CBfp& bfp)
{
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka File fuzz", 2);
    bfp.FillTree(entry, tree);
    std::ostringstream text;
    tree.Print(text, entry);
    return text.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CBfp first(nullptr);
    first.LoadFromBuffer(data, size);
    std::vector<std::uint8_t> once = first.Serialize();
    if (first.ReadExactly())
        CFuzzChecks::SameBytes(std::vector<std::uint8_t>(data, data + size), once, "big file read exactly");

    CBfp second(nullptr);
    second.LoadFromBuffer(once);
    CFuzzChecks::SameBytes(once, second.Serialize(), "big file");
    CFuzzChecks::SameTree(TreeText(first), TreeText(second), "big file");

    CVertex point(0, 0, 0);
    first.ProximityEdit(point, 1, 2, 3);
    return 0;
}
