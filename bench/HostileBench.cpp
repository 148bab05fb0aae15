// Reading the worst files each reader can be given (CSynthHostile) at n and
// 4n bytes: the time must grow in proportion to the size. The ratios
// printed at the end should be near 4; the complexity fit should say N.

#include "CBenchQuiet.h"
#include "CBenchRatios.h"
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CBmpFile.h"
#include "CCoreServices.h"
#include "CDam.h"
#include "CFileIO.h"
#include "CLapFile.h"
#include "CSynthHostile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string TempPath(const std::string& name)
{
    // Files are named only by the given name inside the temporary folder, so they persist and are
    // shared across runs.
    return (std::filesystem::temp_directory_path() / ("zelka-hostile-bench-" + name)).string();
}

const std::vector<std::uint8_t>& Bytes(CSynthHostile::Kind kind, std::size_t size)
{
    // A cache keyed by kind and size, so each hostile buffer is generated once per process, before
    // timing. References stay valid because std::map nodes do not move when later entries are
    // added.
    static std::map<std::pair<int, std::size_t>, std::vector<std::uint8_t>> made;
    auto key = std::make_pair(static_cast<int>(kind), size);
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, CSynthHostile::Make(kind, size)).first;
    return it->second;
}

// Sends the buffer to the reader for its kind. Each case passes a count to DoNotOptimize, so the
// load cannot be discarded.
void ReadOnce(CSynthHostile::Kind kind, const std::vector<std::uint8_t>& bytes)
{
    switch (kind) {
    case CSynthHostile::kBigFileBlocks:
    case CSynthHostile::kBigFileSubObjects:
    case CSynthHostile::kBigFileVertices: {
        CBfp bfp(nullptr);
        bfp.LoadFromBuffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bfp.GetModelCount());
        break;
    }
    case CSynthHostile::kKeepPairs:
    case CSynthHostile::kKeepRecords:
    case CSynthHostile::kKeepLines: {
        CBfpKeep keep;
        keep.LoadFromBuffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(keep.GetAISectionCount());
        break;
    }
    case CSynthHostile::kArchiveImages:
    case CSynthHostile::kArchivePixels: {
        CBfa bfa;
        bfa.LoadFromBuffer(bytes);
        benchmark::DoNotOptimize(bfa.GetImageCount());
        break;
    }
    case CSynthHostile::kDamage: {
        CDam dam;
        dam.LoadFromBuffer(bytes);
        benchmark::DoNotOptimize(dam.GetCount());
        break;
    }
    case CSynthHostile::kLap: {
        CLapFile lap;
        lap.LoadFromBuffer(bytes);
        benchmark::DoNotOptimize(lap.GetCount());
        break;
    }
    case CSynthHostile::kBitmap: {
        // The bitmap reads from a file, written once per size.
        const std::string path = TempPath(std::to_string(bytes.size()) + ".bmp");
        // The file is written only when it is absent. The first timed iteration pays for that
        // write, and a file left from an earlier run is reused.
        if (!CFileIO::Exists(path))
            CFileIO::WriteAtomic(path, bytes);
        CBmpFile bmp;
        benchmark::DoNotOptimize(bmp.Load(path));
        break;
    }
    case CSynthHostile::kPpm: {
        int width = 0, height = 0;
        CSynthHostile::PpmSize(bytes.size(), width, height);
        const std::string chosen = TempPath(std::to_string(bytes.size()) + ".ppm");
        // The bytes are written to the path PPMPath derives for index 0, while ImportPPMImage is
        // given the chosen name.
        const std::string path = CBfa::PPMPath(chosen, 0);
        if (!CFileIO::Exists(path))
            CFileIO::WriteAtomic(path, bytes);
        CBfa bfa;
        // A freshly built archive supplies image 0, which is resized to width by height zero
        // pixels and rebuilt, so the import has a target of the PPM's size. This setup runs inside
        // the timed loop.
        bfa.LoadFromBuffer(CSynthHostile::Make(CSynthHostile::kArchivePixels, 0));
        CBfaImage* image = bfa.GetImage(0);
        image->m_Width = width;
        image->m_Height = height;
        // The multiplication is done in size_t, so a large width times height does not overflow
        // int.
        image->Pixels().assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        image->BuildRGBA();
        benchmark::DoNotOptimize(bfa.ImportPPMImage(chosen, 0, true));
        break;
    }
    // kKindCount is the count of kinds, not a kind, so nothing is read.
    case CSynthHostile::kKindCount:
        break;
    }
}

// n is 262144 bytes, so the 4n run reads 1048576.
constexpr std::size_t kSmall = 256 * 1024;

const bool registered = [] {
    // One benchmark is registered per kind, during static initialization.
    for (int k = 0; k < CSynthHostile::kKindCount; ++k) {
        const auto kind = static_cast<CSynthHostile::Kind>(k);
        std::string name = std::string("BM_Hostile/") + CSynthHostile::Name(kind);
        // Spaces and colons become underscores, so a kind named "x y:z" is registered as
        // BM_Hostile/x_y_z.
        for (char& c : name)
            if (c == ' ' || c == ':')
                c = '_';
        benchmark::RegisterBenchmark(name.c_str(),
                                     [kind](benchmark::State& state) {
                                         // The quiet sink covers the whole benchmark function,
                                         // including the buffer generation in Bytes, which happens
                                         // before the timed loop.
                                         CBenchQuiet quiet;
                                         const std::vector<std::uint8_t>& bytes =
                                             Bytes(kind, static_cast<std::size_t>(state.range(0)));
                                         for (auto _ : state)
                                             ReadOnce(kind, bytes);
                                         // The byte count is the complexity N, so the oN fit
                                         // compares time against size across the two arguments.
                                         state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
                                         state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                                                 static_cast<std::int64_t>(bytes.size()));
                                     })
            ->Arg(static_cast<std::int64_t>(kSmall))
            ->Arg(static_cast<std::int64_t>(4 * kSmall))
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
        // These names must equal the reported names after BaseName, that is, name plus "/" plus
        // the argument. Example: ".../1048576" over ".../262144".
        CBenchRatios::Register(std::string("hostile ") + CSynthHostile::Name(kind) + ": 4n / n",
                               name + "/" + std::to_string(4 * kSmall), name + "/" + std::to_string(kSmall));
    }
    return true;
}();

} // namespace
