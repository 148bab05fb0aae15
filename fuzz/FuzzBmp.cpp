// Bitmaps: load, save, load again; the second load must give what the first
// gave (compared through the files saved). Turning the rows over must stay
// inside the picture.

#include "CBmpFile.h"
#include "CFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& dir = CFuzzChecks::TempDir();
    const std::string in = dir + "/in.bmp", once = dir + "/once.bmp", twice = dir + "/twice.bmp";
    CFuzzChecks::WriteFile(in, data, size);
    CBmpFile first;
    if (!first.Load(in))
        return 0;
    if (!first.Save(once))
        std::abort();
    CBmpFile second;
    if (!second.Load(once) || !second.Save(twice))
        std::abort();
    CFuzzChecks::SameBytes(CFuzzChecks::ReadFile(once), CFuzzChecks::ReadFile(twice), "bitmap");
    first.InvertRows();
    first.InvertRows();
    return 0;
}
