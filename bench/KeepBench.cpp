// Reading and writing the large synthetic keep file against plain reading
// and writing of the same bytes, and filling its object tree against
// formatting the entry texts alone.

#include "CBenchGame.h"
#include "CBenchQuiet.h"
#include "CBenchRatios.h"
#include "CBfpKeep.h"
#include "CCoreServices.h"
#include "CFileIO.h"
#include "CMemoryTree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

void BM_KeepPlainRead(benchmark::State& state)
{
    // The buffer is reused across iterations. The path string is rebuilt inside the timed loop.
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        std::size_t total = CBenchGame::PlainRead(CBenchGame::KeepFile(), buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(total);
    }
}

void BM_KeepRead(benchmark::State& state)
{
    // Keeps the keep reader's trace lines out of the report for the whole benchmark.
    CBenchQuiet quiet;
    std::string path = CBenchGame::KeepFile();
    for (auto _ : state) {
        // A fresh object on every iteration, so each Load starts empty.
        CBfpKeep keep;
        keep.Load(path);
        benchmark::DoNotOptimize(keep.m_Points.GetCount());
    }
}

void BM_KeepPlainWrite(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes;
    CFileIO::ReadAll(CBenchGame::KeepFile(), bytes);
    std::string out = CBenchGame::Scratch("plain_Keep.bfp");
    for (auto _ : state) {
        // The plain write that BM_KeepWrite and BM_KeepSerialize are both compared with.
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void BM_KeepWrite(benchmark::State& state)
{
    CBenchQuiet quiet;
    CBfpKeep keep;
    keep.Load(CBenchGame::KeepFile());
    std::string out = CBenchGame::Scratch("saved_Keep.bfp");
    // Saves the same loaded object to the same scratch path on every iteration.
    for (auto _ : state)
        keep.Save(out);
}

void BM_KeepSerialize(benchmark::State& state)
{
    CBenchQuiet quiet;
    CBfpKeep keep;
    keep.Load(CBenchGame::KeepFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(keep.Serialize().size());
}

// A tree that takes the entries and keeps nothing: filling it costs the
// formatting of the texts and little more.
class NullTree : public ITreeSink {
public:
    // Ignores the parent and the image index. Ids count up from 2, because m_Next starts at the
    // root's id 1 and is incremented before it is returned: the first call gives 2, the second 3.
    TreeEntry AddTreeEntry(TreeEntry, const std::string& text, int) override
    {
        benchmark::DoNotOptimize(text.data());
        return ++m_Next;
    }
    // Stores nothing, so GetEntryData always returns nullptr.
    void SetEntryData(TreeEntry, CDisplayItem*) override {}
    CDisplayItem* GetEntryData(TreeEntry) const override { return nullptr; }
    void DeleteEntry(TreeEntry) override {}
    TreeEntry GetRootEntry() const override { return 1; }

private:
    TreeEntry m_Next = 1;
};

void BM_KeepTreeTexts(benchmark::State& state)
{
    CBenchQuiet quiet;
    CBfpKeep keep;
    keep.Load(CBenchGame::KeepFile());
    for (auto _ : state) {
        // A fresh NullTree per iteration restarts the ids at 2.
        NullTree tree;
        // With NullTree, only the formatting of the entry texts and the calls remain. The gap to
        // BM_KeepTreeFill is therefore the cost of storing the entries.
        keep.FillBranches(tree, tree.GetRootEntry());
    }
}

void BM_KeepTreeFill(benchmark::State& state)
{
    CBenchQuiet quiet;
    CBfpKeep keep;
    keep.Load(CBenchGame::KeepFile());
    for (auto _ : state) {
        CMemoryTree tree;
        keep.FillBranches(tree, tree.GetRootEntry());
        // Reading Size keeps the filled tree from being optimized away.
        benchmark::DoNotOptimize(tree.Size());
    }
}

BENCHMARK(BM_KeepPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepTreeTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepTreeFill)->Unit(benchmark::kMillisecond);

// The last pair compares storing entries in CMemoryTree with formatting their texts alone.
const bool registered = [] {
    CBenchRatios::Register("keep file: read into objects / plain read", "BM_KeepRead", "BM_KeepPlainRead");
    CBenchRatios::Register("keep file: save (atomic) / plain write", "BM_KeepWrite", "BM_KeepPlainWrite");
    CBenchRatios::Register("keep file: serialize / plain write", "BM_KeepSerialize", "BM_KeepPlainWrite");
    CBenchRatios::Register("keep tree: in-memory tree / texts alone", "BM_KeepTreeFill", "BM_KeepTreeTexts");
    return true;
}();

} // namespace
