// Texture archives: read, write, read again; the second read must give what
// the first gave (the same bytes written, the same tree). The PPM export (in
// memory for every image, to files for small archives) and the bitmap of
// each image must run on whatever was read.

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBmpFile.h"
#include "CByteWriter.h"
#include "CFuzzChecks.h"
#include "CMemoryTree.h"

#include <sstream>

namespace {
std::string TreeText(CBfa& bfa)
{
    CMemoryTree tree;
    TreeEntry entry = tree.AddTreeEntry(tree.GetRootEntry(), "Archive fuzz", 2);
    bfa.FillTree(entry, tree);
    std::ostringstream text;
    tree.Print(text, entry);
    return text.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    std::vector<std::uint8_t> input(data, data + size);
    CBfa first;
    first.LoadFromBuffer(input);
    std::vector<std::uint8_t> once = first.Serialize();

    CBfa second;
    if (!second.LoadFromBuffer(once)) {
        std::fprintf(stderr, "texture archive: what was written does not read back whole\n");
        std::abort();
    }
    CFuzzChecks::SameBytes(once, second.Serialize(), "texture archive");
    CFuzzChecks::SameTree(TreeText(first), TreeText(second), "texture archive");

    for (int i = 0; i < first.GetImageCount(); ++i) {
        const CBfaImage* image = first.GetImage(i);
        CByteWriter ppm;
        image->WritePPM(ppm);
        if (image->GetRGBA().size() != static_cast<std::size_t>(image->GetWidth()) * image->GetHeight() * 4)
            std::abort();
        if (i < 4) {
            CBmpFile bmp;
            image->ToBmp(bmp);
        }
    }
    // Writing files costs more than the rest: only for a few images.
    if (first.GetImageCount() <= 4)
        first.ExportPPM(CFuzzChecks::TempDir() + "/export.ppm");
    return 0;
}
