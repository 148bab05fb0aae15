// The PPM import: the first byte chooses an image of a small archive (low
// bits) and whether its palette is rebuilt (top bit); the rest is the PPM
// file imported into it. The archive must then write and read back the
// same, and export its images again.

#include "CBfa.h"
#include "CBfaImage.h"
#include "CByteWriter.h"
#include "CFuzzChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
struct ImageShape {
    int width, height, palette;
};
// Small pictures, a full palette, a palette larger than a pixel can index,
// none at all, and an empty picture.
const ImageShape kShapes[] = {{2, 2, 4}, {8, 4, 256}, {1, 1, 0}, {16, 16, 300}, {0, 0, 3}, {3, 5, 2}};
constexpr int kShapeCount = sizeof kShapes / sizeof kShapes[0];

const std::vector<std::uint8_t>& ArchiveBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        CByteWriter out;
        out.WriteU16(kShapeCount);
        out.WriteU32(0);
        for (int i = 0; i < kShapeCount; ++i) {
            char entry[CBfa::kDirectoryEntrySize] = {'i', 'm', static_cast<char>('0' + i)};
            out.WriteBytes(entry, sizeof entry);
        }
        for (const ImageShape& s : kShapes) {
            out.WriteU32(0);
            out.WriteU16(s.width);
            out.WriteU16(s.height);
            out.WriteU16(0);
            out.WriteU16(0);
            out.WriteU16(0);
            out.WriteU16(s.palette);
            for (int c = 0; c < s.palette; ++c) {
                out.WriteByte(c * 7);
                out.WriteByte(c * 13);
                out.WriteByte(c * 29);
                out.WriteByte(c);
            }
            for (int p = 0; p < s.width * s.height; ++p)
                out.WriteByte(s.palette ? p % s.palette : 0);
        }
        return out.Take();
    }();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CFuzzChecks::Quiet();
    CBfa archive;
    if (!archive.LoadFromBuffer(ArchiveBytes()))
        std::abort();
    const int index = (data[0] & 0x7F) % kShapeCount;
    const bool reset = (data[0] & 0x80) != 0;
    const std::string chosen = CFuzzChecks::TempDir() + "/arc.bfa";
    CFuzzChecks::WriteFile(CBfa::PPMPath(chosen, index), data + 1, size - 1);
    archive.ImportPPMImage(chosen, index, reset);

    std::vector<std::uint8_t> once = archive.Serialize();
    CBfa second;
    if (!second.LoadFromBuffer(once))
        std::abort();
    CFuzzChecks::SameBytes(once, second.Serialize(), "texture archive after a PPM import");

    // The picture the import made is the one its palette and pixels give,
    // except where a colour found no palette entry (the pixel's index then
    // stays while the picture shows the imported colour).
    const CBfaImage* imported = archive.GetImage(index);
    const CBfaImage* reread = second.GetImage(index);
    const std::vector<std::uint8_t>& shown = imported->GetRGBA();
    const std::vector<std::uint8_t>& stored = reread->GetRGBA();
    if (shown.size() != stored.size())
        std::abort();
    const int entries = std::min(imported->m_PaletteCount, 256);
    for (std::size_t at = 0; at < shown.size(); at += 4) {
        if (std::equal(&shown[at], &shown[at] + 3, &stored[at]))
            continue;
        for (int e = 0; e < entries; ++e) {
            const CBfaImage::PaletteEntry& c = imported->m_Palette[static_cast<std::size_t>(e)];
            if (c.red == shown[at] && c.green == shown[at + 1] && c.blue == shown[at + 2]) {
                std::fprintf(stderr, "PPM import: pixel %zu has a palette entry but the wrong index\n", at / 4);
                std::abort();
            }
        }
    }
    CByteWriter ppm;
    imported->WritePPM(ppm);
    return 0;
}
