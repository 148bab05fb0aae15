// Keep file speed on the large synthetic keep file: reading (bytes to
// objects) and writing (objects to bytes), each against a plain copy of the
// same bytes, and the object tree's filling against formatting alone.
//
// Each benchmark times both sides itself and reports "ratio" = keep time /
// plain time.

#include "CBfpKeep.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CMemoryTree.h"
#include "CStreamPrompts.h"
#include "CSynthKeep.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::uint8_t>& LargeKeep()
{
    static const std::vector<std::uint8_t> bytes = CSynthKeep::MakeKeepFile(CSynthModels::Size::Large);
    return bytes;
}

// Keeps the boundary trace lines out of the benchmark's output.
struct QuietOut {
    QuietOut() { CCoreServices::SetOut(&sink); }
    ~QuietOut() { CCoreServices::SetOut(nullptr); }
    std::ostringstream sink;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// What reading costs at the least: the bytes copied out of the buffer.
double PlainRead(const std::vector<std::uint8_t>& bytes)
{
    auto t0 = Clock::now();
    CByteReader in(bytes);
    std::vector<std::uint8_t> copy = in.ReadVector(bytes.size());
    benchmark::DoNotOptimize(copy.data());
    return Seconds(t0, Clock::now());
}

// What writing costs at the least: the bytes appended to a writer.
double PlainWrite(const std::vector<std::uint8_t>& bytes)
{
    auto t0 = Clock::now();
    CByteWriter out;
    out.WriteBytes(bytes);
    benchmark::DoNotOptimize(out.Data().data());
    return Seconds(t0, Clock::now());
}

void BM_KeepRead(benchmark::State& state)
{
    QuietOut quiet;
    const std::vector<std::uint8_t>& bytes = LargeKeep();
    double keepTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            CBfpKeep keep;
            keep.LoadFromBuffer(bytes);
            benchmark::DoNotOptimize(keep.m_Points.GetCount());
            auto t1 = Clock::now();
            keepTime += Seconds(t0, t1);
            state.SetIterationTime(Seconds(t0, t1));
        }
        plainTime += PlainRead(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["plain_us"] = benchmark::Counter(plainTime * 1e6 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = keepTime / plainTime;
}
BENCHMARK(BM_KeepRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeepWrite(benchmark::State& state)
{
    QuietOut quiet;
    const std::vector<std::uint8_t>& bytes = LargeKeep();
    CBfpKeep keep;
    keep.LoadFromBuffer(bytes);
    double keepTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::vector<std::uint8_t> out = keep.Serialize();
        benchmark::DoNotOptimize(out.data());
        auto t1 = Clock::now();
        keepTime += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
        plainTime += PlainWrite(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["plain_us"] = benchmark::Counter(plainTime * 1e6 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = keepTime / plainTime;
}
BENCHMARK(BM_KeepWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// A tree that takes the entries and keeps nothing: filling it costs the
// formatting of the texts and little more.
class NullTree : public ITreeSink {
public:
    TreeEntry AddTreeEntry(TreeEntry, const std::string& text, int) override
    {
        benchmark::DoNotOptimize(text.data());
        return ++m_Next;
    }
    void SetEntryData(TreeEntry, CDisplayItem*) override {}
    CDisplayItem* GetEntryData(TreeEntry) const override { return nullptr; }
    void DeleteEntry(TreeEntry) override {}
    TreeEntry GetRootEntry() const override { return 1; }

private:
    TreeEntry m_Next = 1;
};

// Expanding the keep entry into an in-memory tree against the texts alone.
void BM_KeepTreeFill(benchmark::State& state)
{
    QuietOut quiet;
    CBfpKeep keep;
    keep.LoadFromBuffer(LargeKeep());
    double treeTime = 0, textTime = 0;
    std::int64_t entries = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            CMemoryTree tree;
            keep.FillBranches(tree, tree.GetRootEntry());
            entries = static_cast<std::int64_t>(tree.Size());
            auto t1 = Clock::now();
            treeTime += Seconds(t0, t1);
            state.SetIterationTime(Seconds(t0, t1));
        }
        auto t2 = Clock::now();
        NullTree null;
        keep.FillBranches(null, null.GetRootEntry());
        textTime += Seconds(t2, Clock::now());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["texts_ms"] = benchmark::Counter(textTime * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = treeTime / textTime;
}
BENCHMARK(BM_KeepTreeFill)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
