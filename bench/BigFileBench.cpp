// Reading and writing the large synthetic track file against plain reading
// and writing of the same bytes.

#include "CAtomicFile.h"
#include "CBenchGame.h"
#include "CBenchRatios.h"
#include "CBfp.h"
#include "CFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

void BM_TrackPlainRead(benchmark::State& state)
{
    // The buffer lives outside the loop. After the first iteration, PlainRead resizes it to the
    // same length, so later iterations pay little for allocation.
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        std::size_t total = CBenchGame::PlainRead(CBenchGame::TrackFile(), buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(total);
    }
}

void BM_TrackRead(benchmark::State& state)
{
    std::string path = CBenchGame::TrackFile();
    for (auto _ : state) {
        // A fresh CBfp is made on every iteration, so each Load starts from an empty object, as a
        // real first read does.
        CBfp bfp(nullptr);
        bfp.Load(path);
        benchmark::DoNotOptimize(bfp.GetModelCount());
    }
}

void BM_TrackPlainWrite(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes;
    // The file's bytes are read once, before timing. Each iteration reopens, writes and closes the
    // scratch file, and this is the baseline that BM_TrackWrite is compared with.
    CFileIO::ReadAll(CBenchGame::TrackFile(), bytes);
    std::string out = CBenchGame::Scratch("plain.bfp");
    for (auto _ : state) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void BM_TrackWrite(benchmark::State& state)
{
    CBfp bfp(nullptr);
    bfp.Load(CBenchGame::TrackFile());
    std::string out = CBenchGame::Scratch("saved.bfp");
    // The same loaded object is saved to the same scratch path on every iteration.
    for (auto _ : state)
        bfp.Save(out);
}

void BM_TrackSerialize(benchmark::State& state)
{
    CBfp bfp(nullptr);
    bfp.Load(CBenchGame::TrackFile());
    // This builds the bytes in memory and writes no file.
    for (auto _ : state)
        benchmark::DoNotOptimize(bfp.Serialize().size());
}

BENCHMARK(BM_TrackPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackSerialize)->Unit(benchmark::kMillisecond);

// The lambda runs during static initialization, so the pairs are in place before RunAll prints
// ratios. The names given must match the BENCHMARK names exactly, because the lookup is by name.
const bool registered = [] {
    CBenchRatios::Register("track file: read into objects / plain read", "BM_TrackRead", "BM_TrackPlainRead");
    CBenchRatios::Register("track file: save (atomic) / plain write", "BM_TrackWrite", "BM_TrackPlainWrite");
    return true;
}();

} // namespace
