// The glTF export of the large synthetic track (with its textures and keep
// file) against the Wavefront export of the same track, and the glTF import
// of that export against the export: time per export or import and the
// memory it takes at its peak (counter peak_MiB: the process's peak resident
// size during the run, less its resident size before it; Linux only, 0
// elsewhere).

#include "CBenchGame.h"
#include "CBenchQuiet.h"
#include "CBenchRatios.h"
#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileIO.h"
#include "CGltfExport.h"
#include "CGltfImport.h"
#include "CSynthGame.h"
#include "CTextureArchives.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

// A line "Key:   N kB" of /proc/self/status, in KiB; 0 when unknown.
long StatusKiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

// Measures the peak resident size of what follows its start.
class CPeakMemory {
public:
    CPeakMemory()
    {
        // Writing 5 resets the peak resident size to the current one.
        std::ofstream("/proc/self/clear_refs") << "5";
        m_Start = StatusKiB("VmRSS");
    }
    double GrowthMiB() const { return (StatusKiB("VmHWM") - m_Start) / 1024.0; }

private:
    long m_Start = 0;
};

void BM_ExportObjLargeTrack(benchmark::State& state)
{
    CBfp bfp(nullptr);
    bfp.Load(CBenchGame::TrackFile());
    const std::string out = CBenchGame::Scratch("export.obj");
    double peak = 0;
    for (auto _ : state) {
        CPeakMemory memory;
        std::string error;
        if (!bfp.ExportObj(out, &error))
            state.SkipWithError(error.c_str());
        peak = std::max(peak, memory.GrowthMiB());
    }
    state.counters["peak_MiB"] = peak;
}

void BM_ExportGltfLargeTrack(benchmark::State& state)
{
    CBfp bfp(nullptr);
    bfp.Load(CBenchGame::TrackFile());
    CTextureArchives textures;
    auto bfa = std::make_unique<CBfa>();
    bfa->Load(CSynthGame::TrackArchive(CBenchGame::Dir(), "Demo"));
    textures.Add(std::move(bfa));
    CBfpKeep keep;
    {
        CBenchQuiet quiet; // the keep file's trace lines
        keep.Load(CBenchGame::KeepFile());
    }
    const std::string out = CBenchGame::Scratch("export.glb");
    CGltfExport exporter(bfp, &textures, &keep);
    double peak = 0;
    for (auto _ : state) {
        CPeakMemory memory;
        std::string error;
        if (!exporter.Write(out, &error))
            state.SkipWithError(error.c_str());
        peak = std::max(peak, memory.GrowthMiB());
    }
    state.counters["peak_MiB"] = peak;
}

// What zelka import-gltf does once the track and keep file are read: the
// .glb read and mapped back, the changes made, both files written.
void BM_ImportGltfLargeTrack(benchmark::State& state)
{
    CBfp bfp(nullptr);
    bfp.Load(CBenchGame::TrackFile());
    CTextureArchives textures;
    auto bfa = std::make_unique<CBfa>();
    bfa->Load(CSynthGame::TrackArchive(CBenchGame::Dir(), "Demo"));
    textures.Add(std::move(bfa));
    CBfpKeep keep;
    {
        CBenchQuiet quiet; // the keep file's trace lines
        keep.Load(CBenchGame::KeepFile());
    }
    const std::string glb = CBenchGame::Scratch("import.glb");
    std::string error;
    if (!CGltfExport(bfp, &textures, &keep).Write(glb, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string out = CBenchGame::Scratch("import.bfp"), outKeep = CBenchGame::Scratch("import_Keep.bfp");
    double peak = 0;
    for (auto _ : state) {
        CPeakMemory memory;
        CGltfImport import(bfp, &keep);
        if (!import.ReadFile(glb, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        import.Apply();
        CBenchQuiet quiet;
        if (!CFileIO::WriteAtomic(out, bfp.Serialize(), &error) ||
            !CFileIO::WriteAtomic(outKeep, keep.Serialize(), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        peak = std::max(peak, memory.GrowthMiB());
    }
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_ExportObjLargeTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGltfLargeTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGltfLargeTrack)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    CBenchRatios::Register("large track: glTF export / Wavefront export (<= 2)", "BM_ExportGltfLargeTrack",
                           "BM_ExportObjLargeTrack");
    CBenchRatios::Register("large track: glTF import / glTF export (<= 2, memory <= 3)", "BM_ImportGltfLargeTrack",
                           "BM_ExportGltfLargeTrack");
    return true;
}();

} // namespace
