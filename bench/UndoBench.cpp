// Undoing and redoing edits of the large synthetic track: a one-point move
// (what a plan-view drag leaves) must cost next to nothing, far below
// writing the keep file out again; a drag step that merges into the last
// step likewise. The proximity edit scans every point once, like the edit
// itself.

#include "CBenchGame.h"
#include "CBenchQuiet.h"
#include "CBenchRatios.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandStack.h"
#include "CCoreServices.h"
#include "CEditCommands.h"
#include "CMovePointCommand.h"
#include "CRemoveAISectionsCommand.h"
#include "CVertex.h"
#include "CWall.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

CBfpKeep& LargeKeep()
{
    static CBfpKeep* keep = [] {
        CBenchQuiet quiet;
        auto* k = new CBfpKeep;
        k->Load(CBenchGame::KeepFile());
        return k;
    }();
    return *keep;
}

CVertex* RacingPoint(int i)
{
    CWall* line = LargeKeep().GetLine(CBfpKeep::kRacingLine);
    return line->m_Points.At<CVertex>(i % line->GetCount());
}

void BM_UndoRedoPointMove(benchmark::State& state)
{
    CCommandStack stack;
    CVertex* p = RacingPoint(100);
    stack.Do(std::make_unique<CMovePointCommand>(p, p->m_X + 10, p->m_Y, p->m_Z));
    for (auto _ : state) {
        stack.Undo();
        stack.Redo();
    }
    stack.Undo();
}

void BM_DragStep(benchmark::State& state)
{
    CCommandStack stack;
    CVertex* p = RacingPoint(200);
    const double x = p->m_X;
    stack.BeginDrag();
    int i = 0;
    for (auto _ : state)
        stack.Do(std::make_unique<CMovePointCommand>(p, x + (++i & 63), p->m_Y, p->m_Z));
    stack.EndDrag();
    stack.Undo();
}

void BM_UndoRedoRemoveSections(benchmark::State& state)
{
    CCommandStack stack;
    stack.Do(std::make_unique<CRemoveAISectionsCommand>(&LargeKeep(), 10, 20));
    for (auto _ : state) {
        stack.Undo();
        stack.Redo();
    }
    stack.Undo();
}

void BM_ProximityEditPoint(benchmark::State& state)
{
    CBenchQuiet quiet;
    CBfpKeep& keep = LargeKeep();
    CCommandStack stack;
    CVertex* p = keep.m_Points.At<CVertex>(keep.m_Points.GetCount() / 2);
    for (auto _ : state) {
        stack.Do(CEditCommands::EditPoint(p, p->m_X + 0.25, p->m_Y, p->m_Z, true, nullptr, &keep));
        stack.Undo();
        quiet.Clear();
    }
}

void BM_KeepSerializeForUndo(benchmark::State& state)
{
    // What undo would cost if it rebuilt the state from saved bytes.
    CBfpKeep& keep = LargeKeep();
    for (auto _ : state)
        benchmark::DoNotOptimize(keep.Serialize());
}

} // namespace

BENCHMARK(BM_UndoRedoPointMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoRemoveSections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProximityEditPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepSerializeForUndo)->Unit(benchmark::kMicrosecond);

namespace {
const bool registered = [] {
    // How many one-point undos and redos fit into one rewrite of the keep file.
    CBenchRatios::Register("keep serialize / undo+redo of a one-point move", "BM_KeepSerializeForUndo",
                           "BM_UndoRedoPointMove");
    return true;
}();
} // namespace
