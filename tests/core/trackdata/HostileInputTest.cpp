// Hostile input: what a file can make a reader take. For the worst files
// each reader can be given (CSynthHostile), the memory it holds stays
// within a fixed multiple of the file's size plus a constant, and the
// allocations it makes for 4n bytes are at most about four times those for
// n bytes. The counts come from the allocation functions of this program.

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CBmpFile.h"
#include "CCoreServices.h"
#include "CDam.h"
#include "CLapFile.h"
#include "CMemoryHints.h"
#include "CMemorySettings.h"
#include "CSynthHostile.h"
#include "CTestFiles.h"

#include "CCoreServicesTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <streambuf>

namespace {
struct AllocationCount {
    std::size_t live = 0;
    std::size_t peak = 0;
    std::size_t calls = 0;
};
AllocationCount g_Count;

// Each block carries its size in front of it.
constexpr std::size_t kFront = alignof(std::max_align_t);

void* Counted(std::size_t n)
{
    void* raw = std::malloc(n + kFront);
    if (!raw)
        return nullptr;
    *static_cast<std::size_t*>(raw) = n;
    g_Count.live += n;
    ++g_Count.calls;
    if (g_Count.live > g_Count.peak)
        g_Count.peak = g_Count.live;
    return static_cast<char*>(raw) + kFront;
}

void Release(void* p)
{
    if (!p)
        return;
    char* raw = static_cast<char*>(p) - kFront;
    g_Count.live -= *reinterpret_cast<std::size_t*>(raw);
    std::free(raw);
}

void* CountedOrThrow(std::size_t n)
{
    void* p = Counted(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t n) { return CountedOrThrow(n); }
void* operator new[](std::size_t n) { return CountedOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

// The object pools take their slabs from here: through the counted
// allocator, so that pooled points and triangles count too.
void CMemoryHints::PreferHugePages(void*, std::size_t) {}
void CMemoryHints::Prefault(void*, std::size_t) {}
std::size_t CMemoryHints::BlockSize(std::size_t size) { return size; }
void* CMemoryHints::AllocateBlock(std::size_t size) { return ::operator new(size); }
void CMemoryHints::FreeBlock(void* block, std::size_t) { ::operator delete(block); }

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Use {
    std::size_t peak = 0;  // bytes held at most while reading, beyond what was held before
    std::size_t calls = 0; // allocations made
};

Use Measure(const std::function<void()>& read)
{
    const std::size_t before = g_Count.live;
    const std::size_t calls = g_Count.calls;
    g_Count.peak = before;
    read();
    return Use{g_Count.peak - before, g_Count.calls - calls};
}

class HostileInputTest : public CCoreServicesTest {
protected:
    // Reads bytes of kind with the reader that takes them.
    Use Read(CSynthHostile::Kind kind, const std::vector<std::uint8_t>& bytes)
    {
        switch (kind) {
        case CSynthHostile::kBigFileBlocks:
        case CSynthHostile::kBigFileSubObjects:
        case CSynthHostile::kBigFileVertices:
            return Measure([&] {
                CBfp bfp(nullptr);
                bfp.LoadFromBuffer(bytes.data(), bytes.size());
            });
        case CSynthHostile::kKeepPairs:
        case CSynthHostile::kKeepRecords:
        case CSynthHostile::kKeepLines:
            return Measure([&] {
                CBfpKeep keep;
                keep.LoadFromBuffer(bytes.data(), bytes.size());
            });
        case CSynthHostile::kArchiveImages:
        case CSynthHostile::kArchivePixels:
            return Measure([&] {
                CBfa bfa;
                bfa.LoadFromBuffer(bytes);
            });
        case CSynthHostile::kDamage:
            return Measure([&] {
                CDam dam;
                dam.LoadFromBuffer(bytes);
            });
        case CSynthHostile::kLap:
            return Measure([&] {
                CLapFile lap;
                lap.LoadFromBuffer(bytes);
            });
        case CSynthHostile::kBitmap: {
            const std::string path = files.Path("hostile.bmp");
            CTestFiles::Write(path, bytes);
            return Measure([&] {
                CBmpFile bmp;
                EXPECT_TRUE(bmp.Load(path));
            });
        }
        case CSynthHostile::kPpm: {
            // An archive with one image of the picture's size takes it.
            int width = 0, height = 0;
            CSynthHostile::PpmSize(bytes.size(), width, height);
            CTestFiles::Write(files.Path("hostile_0.ppm"), bytes);
            CBfa bfa;
            bfa.LoadFromBuffer(CSynthHostile::Make(CSynthHostile::kArchivePixels, 0));
            CBfaImage* image = bfa.GetImage(0);
            image->m_Width = width;
            image->m_Height = height;
            image->Pixels().assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            image->BuildRGBA();
            return Measure([&] { EXPECT_TRUE(bfa.ImportPPMImage(files.Path("hostile.ppm"), 0, true)); });
        }
        case CSynthHostile::kKindCount:
            break;
        }
        return Use{};
    }

    // Hostile files make the readers say a great deal: it goes nowhere.
    std::ostream& OutStream() override { return nothing; }
    NullBuffer nothingBuffer;
    std::ostream nothing{&nothingBuffer};
    CTestFiles files;
};

struct Bound {
    CSynthHostile::Kind kind;
    double perByte; // bytes held per byte of the file, at most
};

// The bounds the README states: the largest ratio of each reader, measured
// on these files, rounded up.
const Bound kBounds[] = {
    {CSynthHostile::kBigFileBlocks, 90},   {CSynthHostile::kBigFileSubObjects, 90},
    {CSynthHostile::kBigFileVertices, 90}, {CSynthHostile::kKeepPairs, 20},
    {CSynthHostile::kKeepRecords, 20},     {CSynthHostile::kKeepLines, 20},
    {CSynthHostile::kArchiveImages, 40},   {CSynthHostile::kArchivePixels, 40},
    {CSynthHostile::kDamage, 2.5},         {CSynthHostile::kLap, 0},
    {CSynthHostile::kBitmap, 2.5},         {CSynthHostile::kPpm, 1.5},
};

// Held regardless of the size: object pool slabs and fixed tables.
constexpr double kConstant = 5.0 * 1024 * 1024;

TEST_F(HostileInputTest, ReadersHoldABoundedMultipleOfTheFileAndAllocateInProportion)
{
    const std::size_t n = 256 * 1024;
    for (const Bound& b : kBounds) {
        SCOPED_TRACE(CSynthHostile::Name(b.kind));
        const std::vector<std::uint8_t> small = CSynthHostile::Make(b.kind, n);
        const std::vector<std::uint8_t> large = CSynthHostile::Make(b.kind, 4 * n);
        const Use one = Read(b.kind, small);
        const Use four = Read(b.kind, large);
        std::printf("%-24s %8zu bytes: %10zu held (%.1f per byte), %7zu allocations; %8zu bytes: %10zu held (%.1f per "
                    "byte), %7zu allocations\n",
                    CSynthHostile::Name(b.kind), small.size(), one.peak,
                    static_cast<double>(one.peak) / static_cast<double>(small.size()), one.calls, large.size(),
                    four.peak, static_cast<double>(four.peak) / static_cast<double>(large.size()), four.calls);
        EXPECT_LE(static_cast<double>(one.peak), b.perByte * static_cast<double>(small.size()) + kConstant);
        EXPECT_LE(static_cast<double>(four.peak), b.perByte * static_cast<double>(large.size()) + kConstant);
        EXPECT_LE(static_cast<double>(four.calls), 4.5 * static_cast<double>(one.calls) + 1000.0);
    }
}

} // namespace
