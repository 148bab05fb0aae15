// The zelka tool timed as whole processes (start-up, reading, writing and
// exit, as a user pays for them) against cat and cp of the same files:
// reading the large track fresh, the large archive's summary, and copies of
// the large track and keep files, and the peak memory of those copies. A
// copy over an existing track keeps a backup of it, as cp --backup=numbered
// keeps one.

#include "CBenchGame.h"
#include "CBenchProcess.h"
#include "CBenchRatios.h"
#include "CSynthGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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

// The peak resident memory of a copy, as /usr/bin/time -f %M reports it
// (the time program starts the copy from a small process of its own, so
// this benchmark's memory does not count), in MB and as a multiple of the
// file's size. Memory, not time, is what these report.
void CopyPeak(benchmark::State& state, const std::string& file, const std::string& out)
{
    const std::string report = CBenchGame::Scratch("peak.txt");
    long long kilobytes = 0;
    for (auto _ : state) {
        if (!CBenchProcess::Run({"/usr/bin/time", "-o", report, "-f", "%M", CBenchProcess::Zelka(), "copy", file,
                                 CBenchGame::Scratch(out)})) {
            state.SkipWithError("/usr/bin/time or the copy failed");
            return;
        }
        std::ifstream in(report);
        long long k = 0;
        // The last line holds the figure.
        for (std::string line; std::getline(in, line);)
            k = std::atoll(line.c_str());
        kilobytes = std::max(kilobytes, k);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    state.counters["peak_MB"] = static_cast<double>(kilobytes) * 1024 / 1e6;
    if (!error && size > 0)
        state.counters["peak_x_file"] = static_cast<double>(kilobytes) * 1024 / static_cast<double>(size);
}

void BM_TrackCopyPeakMemory(benchmark::State& state) { CopyPeak(state, CBenchGame::TrackFile(), "peak.bfp"); }

void BM_KeepCopyPeakMemory(benchmark::State& state) { CopyPeak(state, CBenchGame::KeepFile(), "peak_Keep.bfp"); }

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

// Copies onto a file that is there already, with its backup, in a folder of
// their own: what each run leaves beside the target besides the backups
// the command keeps (cp's NAME.~N~) goes while the clock is stopped.
void RunOver(benchmark::State& state, const std::vector<std::string>& argv, const std::string& folder,
             const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path dir = CBenchGame::Scratch(folder);
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir, error);
    fs::copy_file(CBenchGame::TrackFile(), dir / target, error);
    for (auto _ : state) {
        if (!CBenchProcess::Run(argv)) {
            state.SkipWithError("the command failed");
            break;
        }
        state.PauseTiming();
        for (const fs::directory_entry& e : fs::directory_iterator(dir, error))
            if (e.path().filename() != target && e.is_regular_file())
                fs::remove(e.path(), error);
        state.ResumeTiming();
    }
}

void BM_TrackCopyOverProcess(benchmark::State& state)
{
    RunOver(state, {CBenchProcess::Zelka(), "copy", CBenchGame::TrackFile(), CBenchGame::Scratch("over/Demo.bfp")},
            "over", "Demo.bfp");
}

void BM_TrackCpBackupProcess(benchmark::State& state)
{
    RunOver(state, {"cp", "--backup=numbered", CBenchGame::TrackFile(), CBenchGame::Scratch("cpover/Demo.bfp")},
            "cpover", "Demo.bfp");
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
BENCHMARK(BM_TrackCopyOverProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackCpBackupProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepCopyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepCpProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackCopyPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeepCopyPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const bool registered = [] {
    CBenchRatios::Register("track file: zelka info / cat (processes)", "BM_TrackInfoProcess", "BM_TrackCatProcess");
    CBenchRatios::Register("archive: zelka info / cat (processes)", "BM_ArchiveInfoProcess", "BM_ArchiveCatProcess");
    CBenchRatios::Register("track file: zelka copy / cp (processes)", "BM_TrackCopyProcess", "BM_TrackCpProcess");
    CBenchRatios::Register("keep file: zelka copy / cp (processes)", "BM_KeepCopyProcess", "BM_KeepCpProcess");
    CBenchRatios::Register("track file over itself, with a backup: zelka copy / cp --backup=numbered (processes)",
                           "BM_TrackCopyOverProcess", "BM_TrackCpBackupProcess");
    return true;
}();

} // namespace
