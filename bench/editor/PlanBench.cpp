// Speed of the plan view on the large synthetic track, height map and
// numbers on (run under xvfb-run):
//  - one full repaint of the fitted plan view (every kept picture drawn
//    again) against QPainter drawing the same segments as one batched line
//    list into an image of the same size;
//  - a drag step of the racing-line tool with only the plan view shown
//    (move one point, repaint the plan) against that full repaint;
//  - a drag step with the 3D view open as well (both views repaint)
//    against one 3D frame plus the plan-only step.
#include "CBestLineTool.h"
#include "CBenchRatios.h"
#include "CBfpKeep.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CMainFrame.h"
#include "CPlanCache.h"
#include "CPlanDrawing.h"
#include "CStreamPrompts.h"
#include "CSynthGame.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLine>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace {
QTemporaryDir* g_root = nullptr;
std::streambuf* g_stdout = nullptr;
const char* const kTrack = "Big";

struct Fixture {
    std::ostringstream sink;
    CStreamPrompts prompts{sink};
    std::unique_ptr<CZelkaEditorApp> app;
    CZelkaEditorDoc* doc = nullptr;
    CZelkaEditorView* view3d = nullptr;
    CZelkaEditor2DView* plan = nullptr;
    QImage planImage;
    // One paint of each view of the document.
    void RepaintViews();

    Fixture()
    {
        const std::string game = (g_root->path() + "/game").toStdString();
        std::string error;
        if (!CSynthGame::Write(game, kTrack, CSynthModels::Size::Large, nullptr, &error))
            std::abort();
        app = std::make_unique<CZelkaEditorApp>();
        CEditorPrompts::Set(&prompts);
        CDialogRunner::SetRunner([](QDialog&) { return 0; });
        app->InitInstance(true);
        std::cout.rdbuf(g_stdout);
        app->MainFrame()->resize(1280, 1000);
        app->OpenTrackSet(game, kTrack, false);
        for (const auto& d : app->Documents())
            if (auto* track = dynamic_cast<CZelkaEditorDoc*>(d.get()))
                doc = track;
        if (!doc)
            std::abort();
        doc->m_Keep->m_ShowHeightMap = true;
        doc->m_Keep->m_ShowNumbers = true;
        view3d = qobject_cast<CZelkaEditorView*>(doc->GetViews().first());
        app->Open2DView(doc);
        plan = qobject_cast<CZelkaEditor2DView*>(app->MainFrame()->ActiveView());
        // Both windows side by side, the plan fitted into its own.
        app->MainFrame()->MdiArea()->tileSubWindows();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        plan->ZoomToFit();
        plan->viewport()->repaint();
        view3d->repaint();
    }
};

void Fixture::RepaintViews()
{
    // Drawn into images, so every call paints whatever the window system
    // does with the windows.
    if (planImage.size() != plan->viewport()->size())
        planImage = QImage(plan->viewport()->size(), QImage::Format_RGB32);
    plan->viewport()->render(&planImage);
    benchmark::DoNotOptimize(view3d->grabFramebuffer());
}

Fixture& F()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_PlanRepaintFitted(benchmark::State& state)
{
    Fixture& f = F();
    QImage image(f.plan->viewport()->size(), QImage::Format_RGB32);
    const int paints = f.plan->PaintCount();
    for (auto _ : state) {
        // Nothing kept from the repaint before.
        f.plan->Layers().Invalidate();
        f.plan->viewport()->render(&image);
    }
    state.counters["planPaints"] = f.plan->PaintCount() - paints;
    state.counters["width"] = f.plan->viewport()->width();
    state.counters["height"] = f.plan->viewport()->height();
}

void BM_PlanSameSegmentsBatched(benchmark::State& state)
{
    Fixture& f = F();
    f.plan->viewport()->repaint();
    // The segments of the plan drawing, with the two lines of the centre
    // cross, mapped as the view maps them.
    const std::vector<int> segments = f.doc->PlanCache().AllSegments();
    const CPlanMapping m = f.plan->ScreenMapping();
    QVector<QLine> lines;
    lines.reserve(static_cast<int>(segments.size() / 4 + 2));
    for (std::size_t i = 0; i + 3 < segments.size(); i += 4)
        lines.append(QLine(m.X(segments[i]), m.Y(segments[i + 1]), m.X(segments[i + 2]), m.Y(segments[i + 3])));
    lines.append(QLine(m.X(0), m.Y(1000), m.X(2000), m.Y(1000)));
    lines.append(QLine(m.X(1000), m.Y(0), m.X(1000), m.Y(2000)));
    QImage image(f.plan->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLines(lines);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["segments"] = lines.size();
}

// Drags the first racing-line point a few units back and forth; step
// repaints what a step repaints.
template <class Step> void DragSteps(benchmark::State& state, Fixture& f, Step step)
{
    CBestLineTool tool(0, 1, -1);
    const int x0 = f.doc->m_X0, y0 = f.doc->m_Y0;
    const CVertex* first = f.doc->m_Keep->m_Lines.At<CWall>(1)->m_Points.At<CVertex>(0);
    const int cx = static_cast<int>(x0 + first->m_X), cy = static_cast<int>(y0 - first->m_Y);
    tool.OnButtonDown(f.doc, 1, cx, cy);
    const int paints = f.plan->PaintCount(), frames = f.view3d->FramesDrawn();
    // The drag's first step draws the kept pictures without what moves.
    tool.OnMove(f.doc, 1, cx + 1, cy);
    step();
    int n = 0;
    for (auto _ : state) {
        tool.OnMove(f.doc, 1, cx + (n & 7), cy - (n & 3));
        ++n;
        step();
    }
    tool.OnButtonUp(f.doc, 0, cx, cy);
    step();
    state.counters["planPaints"] = f.plan->PaintCount() - paints;
    state.counters["frames"] = f.view3d->FramesDrawn() - frames;
}

void BM_PlanDragStepPlanOnly(benchmark::State& state)
{
    Fixture& f = F();
    // The 3D view's window is hidden, so only the plan repaints.
    QWidget* window3d = f.view3d->parentWidget();
    window3d->hide();
    if (f.planImage.size() != f.plan->viewport()->size())
        f.planImage = QImage(f.plan->viewport()->size(), QImage::Format_RGB32);
    DragSteps(state, f, [&f] { f.plan->viewport()->render(&f.planImage); });
    window3d->show();
}

void BM_PlanDragStep(benchmark::State& state)
{
    Fixture& f = F();
    DragSteps(state, f, [&f] { f.RepaintViews(); });
}

// One frame of the 3D view alone, for the drag step with both views.
void BM_Plan3DFrame(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.view3d->grabFramebuffer());
}

void BM_PlanRepaintEachView(benchmark::State& state)
{
    Fixture& f = F();
    const int paints = f.plan->PaintCount(), frames = f.view3d->FramesDrawn();
    for (auto _ : state) {
        f.RepaintViews();
    }
    state.counters["planPaints"] = f.plan->PaintCount() - paints;
    state.counters["frames"] = f.view3d->FramesDrawn() - frames;
    state.counters["visible"] = f.plan->isVisible() + 2 * f.view3d->isVisible();
}

BENCHMARK(BM_PlanRepaintFitted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanSameSegmentsBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanDragStepPlanOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanDragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Plan3DFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanRepaintEachView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    g_stdout = std::cout.rdbuf();
    QTemporaryDir root;
    g_root = &root;
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root.path() + "/system").toLocal8Bit());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    CBenchRatios::Register("plan: full repaint / same segments batched", "BM_PlanRepaintFitted",
                           "BM_PlanSameSegmentsBatched");
    CBenchRatios::Register("plan: drag step, plan only / full repaint", "BM_PlanDragStepPlanOnly",
                           "BM_PlanRepaintFitted");
    CBenchRatios::Register("plan: drag step with 3D / 3D frame alone", "BM_PlanDragStep", "BM_Plan3DFrame");
    const int rc = CBenchRatios::RunAll(argc, argv);
    std::fflush(stdout);
    std::_Exit(rc);
}
