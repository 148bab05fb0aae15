// Reading the large synthetic track archive (which builds every image's RGBA
// picture) and the OBJ text of the large synthetic track.
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CM3d.h"
#include "CSynthImages.h"
#include "CSynthModels.h"

#include <benchmark/benchmark.h>

static void BM_ReadLargeTrackArchive(benchmark::State& state)
{
    // The archive is built once, before timing starts. Each iteration loads it into a fresh CBfa,
    // so nothing carries over from an earlier load. Only the load and the access to the first
    // image's RGBA are timed.
    std::vector<std::uint8_t> data = CSynthImages::MakeTrackArchive(CSynthModels::Size::Large);
    for (auto _ : state) {
        CBfa bfa;
        bfa.LoadFromBuffer(data);
        benchmark::DoNotOptimize(bfa.GetImage(0)->GetRGBA().data());
    }
    // Bytes processed is the iteration count times the archive size, so the report shows the
    // throughput of reading the archive buffer.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ReadLargeTrackArchive)->Unit(benchmark::kMillisecond);

static void BM_BuildRGBA256(benchmark::State& state)
{
    std::vector<std::uint8_t> data = CSynthImages::MakeTrackArchive(CSynthModels::Size::Large);
    CBfa bfa;
    bfa.LoadFromBuffer(data);
    CBfaImage* image = bfa.GetImage(0);
    for (auto _ : state) {
        // The same loaded image is rebuilt on every iteration, so this measures BuildRGBA alone,
        // with no archive load in the loop.
        image->BuildRGBA();
        benchmark::DoNotOptimize(image->GetRGBA().data());
    }
}
BENCHMARK(BM_BuildRGBA256)->Unit(benchmark::kMicrosecond);

static void BM_ExportObjLargeTrack(benchmark::State& state)
{
    CBfp bfp(nullptr);
    // The synthetic track is loaded once, outside the loop, so the loop times only building the
    // OBJ text in memory.
    bfp.LoadFromBuffer(CSynthModels::MakeTrackBigFile(CSynthModels::Size::Large));
    for (auto _ : state) {
        std::string text = bfp.ExportObj();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ExportObjLargeTrack)->Unit(benchmark::kMillisecond);
