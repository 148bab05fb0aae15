// Big files and bare models: read, write, read again; the second read must
// give the same objects as the first (compared through what they write), and
// the tree and the exports must run on whatever was read.

#include "CBfp.h"
#include "CFuzzChecks.h"
#include "CMemoryTree.h"
#include "CVertex.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CBfp first(nullptr);
    first.LoadFromBuffer(data, size);
    std::vector<std::uint8_t> once = first.Serialize();

    CBfp second(nullptr);
    second.LoadFromBuffer(once);
    CFuzzChecks::SameBytes(once, second.Serialize(), "big file");

    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka File fuzz", 2);
    first.FillTree(entry, tree);
    std::ostringstream text;
    tree.Print(text, entry);

    CVertex point(0, 0, 0);
    first.ProximityEdit(point, 1, 2, 3);
    return 0;
}
