// Speed of the output window (run under xvfb-run): text written through the
// standard error stream until the window has drawn it, against putting the
// same text into the same kind of window in one piece.
//  - one long line (an import summary of 10,000 names, about 370 KB);
//  - 10,000 short lines, one flush each.
#include "COutput.h"
#include "mfc_streambuf.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <ostream>
#include <string>

namespace {
std::string LongLine()
{
    std::string line = "objects added: ";
    for (int i = 0; i < 10000; ++i)
        line += "Scenery/HOUSE0." + std::to_string(1000 + i) + " (25 vertices, 32 faces, new block 2), ";
    return line;
}

// A window as the main frame has it, shown, drawn once empty.
struct Window {
    COutput output;
    Window()
    {
        output.resize(800, 200);
        output.show();
        QApplication::processEvents();
    }
};

void WriteThroughTheStream(benchmark::State& state, const std::string& text, int lines)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        mfc_streambuf buf(window->output.Edit());
        std::ostream err(&buf);
        err.setf(std::ios::unitbuf);
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i)
            err << text << std::endl;
        QApplication::processEvents();
        window->output.Edit()->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void PutInOnePiece(benchmark::State& state, const std::string& text, int lines)
{
    QString all;
    for (int i = 0; i < lines; ++i)
        all += QString::fromStdString(text) + "\n";
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        window->output.Edit()->setPlainText(all);
        QApplication::processEvents();
        window->output.Edit()->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_OutputLongLineThroughStream(benchmark::State& state) { WriteThroughTheStream(state, LongLine(), 1); }
BENCHMARK(BM_OutputLongLineThroughStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OutputLongLineInOnePiece(benchmark::State& state) { PutInOnePiece(state, LongLine(), 1); }
BENCHMARK(BM_OutputLongLineInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OutputManyLinesThroughStream(benchmark::State& state)
{
    WriteThroughTheStream(state, "objects added: Scenery/HOUSE0.1234 (25 vertices, 32 faces, new block 2)", 10000);
}
BENCHMARK(BM_OutputManyLinesThroughStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OutputManyLinesInOnePiece(benchmark::State& state)
{
    PutInOnePiece(state, "objects added: Scenery/HOUSE0.1234 (25 vertices, 32 faces, new block 2)", 10000);
}
BENCHMARK(BM_OutputManyLinesInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
