// The zelka tool timed as whole processes (start-up, reading, writing and
// exit, as a user pays for them) against cat and cp of the same files:
// reading the large track fresh, the large archive's summary, and copies of
// the large track and keep files.

#include "CBenchGame.h"
#include "CBenchProcess.h"
#include "CBenchRatios.h"
#include "CSynthGame.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string ArchiveFile() { return CBenchGame::Dir() + "/Data/BFAs/Demo.bfa"; }

void RunEach(benchmark::State& state, const std::vector<std::string>& argv)
{
    for (auto _ : state)
        if (!CBenchProcess::Run(argv)) {
            state.SkipWithError("the command failed");
            break;
        }
}

void BM_TrackInfoProcess(benchmark::State& state)
{
    RunEach(state, {CBenchProcess::Zelka(), "info", CBenchGame::TrackFile()});
}

void BM_TrackCatProcess(benchmark::State& state) { RunEach(state, {"cat", CBenchGame::TrackFile()}); }

void BM_ArchiveInfoProcess(benchmark::State& state) { RunEach(state, {CBenchProcess::Zelka(), "info", ArchiveFile()}); }

void BM_ArchiveCatProcess(benchmark::State& state) { RunEach(state, {"cat", ArchiveFile()}); }

void BM_TrackCopyProcess(benchmark::State& state)
{
    RunEach(state, {CBenchProcess::Zelka(), "copy", CBenchGame::TrackFile(), CBenchGame::Scratch("copy.bfp")});
}

void BM_TrackCpProcess(benchmark::State& state)
{
    RunEach(state, {"cp", CBenchGame::TrackFile(), CBenchGame::Scratch("cp.bfp")});
}

void BM_KeepCopyProcess(benchmark::State& state)
{
    RunEach(state, {CBenchProcess::Zelka(), "copy", CBenchGame::KeepFile(), CBenchGame::Scratch("copy_Keep.bfp")});
}

void BM_KeepCpProcess(benchmark::State& state)
{
    RunEach(state, {"cp", CBenchGame::KeepFile(), CBenchGame::Scratch("cp_Keep.bfp")});
}

BENCHMARK(BM_TrackInfoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackCatProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveInfoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveCatProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackCopyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackCpProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepCopyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepCpProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool registered = [] {
    CBenchRatios::Register("track file: zelka info / cat (processes)", "BM_TrackInfoProcess", "BM_TrackCatProcess");
    CBenchRatios::Register("archive: zelka info / cat (processes)", "BM_ArchiveInfoProcess", "BM_ArchiveCatProcess");
    CBenchRatios::Register("track file: zelka copy / cp (processes)", "BM_TrackCopyProcess", "BM_TrackCpProcess");
    CBenchRatios::Register("keep file: zelka copy / cp (processes)", "BM_KeepCopyProcess", "BM_KeepCpProcess");
    return true;
}();

} // namespace
