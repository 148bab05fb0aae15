// zelka export-gltf and import-gltf of the large synthetic track (textures
// and keep file) as whole processes, as a user runs them: the wall time of
// each and its peak resident memory (counter peak_MiB, as /usr/bin/time -f %M
// reports it). The import reads back the export, unedited.

#include "CBenchGame.h"
#include "CBenchProcess.h"
#include "CBenchRatios.h"
#include "CSynthGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Archive() { return CSynthGame::TrackArchive(CBenchGame::Dir(), "Demo"); }
std::string Exported() { return CBenchGame::Scratch("process.glb"); }

// Runs argv under /usr/bin/time each iteration; the largest peak in MiB.
void TimePeak(benchmark::State& state, std::vector<std::string> argv)
{
    const std::string report = CBenchGame::Scratch("gltf-peak.txt");
    argv.insert(argv.begin(), {"/usr/bin/time", "-o", report, "-f", "%M"});
    long long kilobytes = 0;
    for (auto _ : state) {
        if (!CBenchProcess::Run(argv)) {
            state.SkipWithError("/usr/bin/time or the command failed");
            return;
        }
        std::ifstream in(report);
        long long k = 0;
        for (std::string line; std::getline(in, line);)
            k = std::atoll(line.c_str());
        kilobytes = std::max(kilobytes, k);
    }
    state.counters["peak_MiB"] = static_cast<double>(kilobytes) / 1024.0;
}

void BM_ExportGltfProcess(benchmark::State& state)
{
    TimePeak(state, {CBenchProcess::Zelka(), "export-gltf", CBenchGame::TrackFile(), Exported(), "--textures",
                     Archive(), "--keep", CBenchGame::KeepFile()});
}

void BM_ImportGltfProcess(benchmark::State& state)
{
    if (!CBenchProcess::Run({CBenchProcess::Zelka(), "export-gltf", CBenchGame::TrackFile(), Exported(), "--textures",
                             Archive(), "--keep", CBenchGame::KeepFile()})) {
        state.SkipWithError("the export failed");
        return;
    }
    TimePeak(state, {CBenchProcess::Zelka(), "import-gltf", CBenchGame::TrackFile(), Exported(),
                     CBenchGame::Scratch("process.bfp"), "--keep", CBenchGame::KeepFile(),
                     CBenchGame::Scratch("process_Keep.bfp")});
}

BENCHMARK(BM_ExportGltfProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportGltfProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool registered = [] {
    CBenchRatios::Register("large track: zelka import-gltf / export-gltf (<= 2, memory <= 3)", "BM_ImportGltfProcess",
                           "BM_ExportGltfProcess");
    return true;
}();

} // namespace
