// Speed of the editor on the large synthetic track (run under xvfb-run):
//  - a full redraw of the 3D view (keep height map on, filled, textured)
//    against drawing the same triangles from client vertex arrays with each
//    texture bound once, in the same OpenGL context;
//  - expanding the large keep file's tree entry against formatting its entry
//    texts alone;
//  - opening the whole track set and drawing the first frame, less the
//    editor's start-up with nothing open, against reading the same files.
#include "CBfa.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CEditorPrompts.h"
#include "CDialogRunner.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CMemorySettings.h"
#include "CObjectTreeModel.h"
#include "CPolygon.h"
#include "CVertex.h"
#include "CWall.h"
#include "CSceneRenderers.h"
#include "CStreamPrompts.h"
#include "CSynthGame.h"
#include "CAutosave.h"
#include "CTrackDocCommands.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "CZelkaEditorView.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTreeView>

#include <iostream>
#include <map>
#include <sstream>

namespace {
QTemporaryDir* g_root = nullptr;
std::string g_game;
std::streambuf* g_stdout = nullptr;
const char* const kTrack = "Big";

std::string Game()
{
    if (g_game.empty()) {
        g_game = (g_root->path() + "/game").toStdString();
        std::string error;
        if (!CSynthGame::Write(g_game, kTrack, CSynthModels::Size::Large, nullptr, &error))
            std::abort();
    }
    return g_game;
}

// An editor application without windows for documents (their views are
// plain widgets), prompts on a string stream.
struct Editor {
    std::ostringstream sink;
    CStreamPrompts prompts{sink};
    std::unique_ptr<CZelkaEditorApp> app;
    explicit Editor(bool views)
    {
        app = std::make_unique<CZelkaEditorApp>();
        CEditorPrompts::Set(&prompts);
        CDialogRunner::SetRunner([](QDialog&) { return 0; });
        if (!views)
            app->SetViewFactory([](CDocument*) { return new QWidget; });
        app->InitInstance(views);
        // The benchmark writes its results to the standard output, which
        // the editor has taken over for its output window.
        std::cout.rdbuf(g_stdout);
    }
    ~Editor()
    {
        app->ExitInstance();
        app.reset();
        CDialogRunner::SetRunner(nullptr);
        QCoreApplication::processEvents();
    }
    CZelkaEditorDoc* Open()
    {
        app->OpenTrackSet(Game(), kTrack, true);
        for (const auto& d : app->Documents())
            if (auto* doc = dynamic_cast<CZelkaEditorDoc*>(d.get()))
                return doc;
        return nullptr;
    }
};

struct GLTarget {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    GLTarget()
    {
        surface.setFormat(QSurfaceFormat::defaultFormat());
        surface.create();
        context.setFormat(QSurfaceFormat::defaultFormat());
        context.create();
        context.makeCurrent(&surface);
        fbo = std::make_unique<QOpenGLFramebufferObject>(1024, 768, QOpenGLFramebufferObject::Depth);
        fbo->bind();
    }
    // Every frame makes the context current first, as a view's paint does.
    void Frame(const CCamera& camera)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        glViewport(0, 0, 1024, 768);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(camera.Projection().m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(camera.CameraView().m);
    }
};

CCamera FarCamera()
{
    CCamera camera;
    camera.SetViewport(1024, 768);
    camera.SetDistance(3000.0);
    return camera;
}

// The same triangles as the view draws, merged by texture: one array per
// texture and one of coloured triangles.
struct Baseline {
    struct Batch {
        CTextureImage image;
        std::vector<float> pos, uv;
    };
    std::map<const void*, Batch> textured;
    std::vector<float> pos, col;
    std::vector<unsigned> names;

    void Build(CZelkaEditorDoc& doc, CSceneRenderers&)
    {
        // Every visible model's placed sub-objects, baked at their places.
        CDrawOptions o = doc.DrawOptions();
        for (int m = 0; m < doc.m_Track->GetModelCount(); ++m) {
            const CM3d* model = doc.m_Track->GetModel(m);
            if (!model->m_Visible)
                continue;
            for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
                const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(b);
                for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                    const int nv = sub->m_Vertices.GetCount();
                    for (int i = 0; i < sub->m_Polygons.GetCount(); ++i) {
                        const CPolygon* p = sub->m_Polygons.At<CPolygon>(i);
                        if (p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
                            continue;
                        CTextureImage image;
                        if (!o.findTexture(model->GetTextureName(p->m_Texture), image))
                            continue;
                        Batch& into = textured[image.key];
                        into.image = image;
                        for (int corner : {p->m_P1, p->m_P2, p->m_P3}) {
                            const CVertex* v = sub->m_Vertices.At<CVertex>(corner);
                            into.pos.insert(into.pos.end(),
                                            {float(block->GetX() + v->m_X), float(block->GetY() + v->m_Y),
                                             float(block->GetZ() + v->m_Z)});
                            into.uv.insert(into.uv.end(), {float(v->m_U / 65535.0), float(v->m_V / 65535.0)});
                        }
                    }
                }
            }
        }
        // Height map triangles with their colours.
        const CBfpKeep& keep = *doc.m_Keep;
        for (int i = 0; i < keep.m_Triangles.GetCount(); ++i) {
            const CPolygon* t = keep.m_Triangles.At<CPolygon>(i);
            CVertex* corners[3];
            if (!keep.GetTriangleCorners(*t, corners))
                continue;
            float rgb[3];
            CKeepRenderer::SurfaceColour(t->m_SurfaceType, rgb);
            for (const CVertex* p : corners) {
                pos.insert(pos.end(), {float(p->m_X), float(p->m_Y), float(p->m_Z)});
                col.insert(col.end(), {rgb[0], rgb[1], rgb[2]});
            }
        }
        for (auto& [key, b] : textured) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, 4, b.image.width, b.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         b.image.rgba);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            names.push_back(name);
        }
    }
    std::size_t Triangles() const
    {
        std::size_t n = pos.size() / 9;
        for (const auto& [key, b] : textured)
            n += b.pos.size() / 9;
        return n;
    }
    void Draw() const
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        std::size_t i = 0;
        for (const auto& [key, b] : textured) {
            glBindTexture(GL_TEXTURE_2D, names[i++]);
            glVertexPointer(3, GL_FLOAT, 0, b.pos.data());
            glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.pos.size() / 3));
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        glColorPointer(3, GL_FLOAT, 0, col.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(pos.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

struct RedrawFixture {
    Editor editor{false};
    CZelkaEditorDoc* doc = nullptr;
    GLTarget gl;
    CSceneRenderers renderers;
    Baseline baseline;
    RedrawFixture()
    {
        doc = editor.Open();
        doc->m_Keep->m_ShowHeightMap = true;
        doc->m_FillPolygons = 1;
        gl.Frame(FarCamera());
        doc->Draw(renderers); // builds the caches and uploads the textures
        glFinish();
        baseline.Build(*doc, renderers);
    }
    ~RedrawFixture() { renderers.Clear(); }
};

RedrawFixture& Redraw()
{
    static RedrawFixture* f = new RedrawFixture; // kept to the end of the run
    return *f;
}

void BM_RedrawFull3DView(benchmark::State& state)
{
    RedrawFixture& f = Redraw();
    CCamera camera = FarCamera();
    for (auto _ : state) {
        f.gl.Frame(camera);
        glPushMatrix();
        f.doc->Draw(f.renderers);
        glPopMatrix();
        glFinish();
    }
    state.counters["triangles"] = double(f.renderers.track.PlacedTriangles() + f.renderers.keep.HeightMapTriangles());
}
BENCHMARK(BM_RedrawFull3DView)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RedrawSameTrianglesFromArrays(benchmark::State& state)
{
    RedrawFixture& f = Redraw();
    CCamera camera = FarCamera();
    for (auto _ : state) {
        f.gl.Frame(camera);
        glPushMatrix();
        glTranslated(-f.doc->m_Track->m_LookX, -f.doc->m_Track->m_LookY, -f.doc->m_Track->m_LookZ);
        f.baseline.Draw();
        glPopMatrix();
        glFinish();
    }
    state.counters["triangles"] = double(f.baseline.Triangles());
}
BENCHMARK(BM_RedrawSameTrianglesFromArrays)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The state a track opens in: wire frame, height map off, at the starting
// camera. What a first frame costs beyond building the meshes.
void BM_RedrawWireFrameStartCamera(benchmark::State& state)
{
    RedrawFixture& f = Redraw();
    CCamera camera;
    camera.SetViewport(1024, 768);
    f.doc->m_FillPolygons = 0;
    f.doc->m_Keep->m_ShowHeightMap = false;
    for (auto _ : state) {
        f.gl.Frame(camera);
        glPushMatrix();
        f.doc->Draw(f.renderers);
        glPopMatrix();
        glFinish();
    }
    f.doc->m_FillPolygons = 1;
    f.doc->m_Keep->m_ShowHeightMap = true;
}
BENCHMARK(BM_RedrawWireFrameStartCamera)->Unit(benchmark::kMillisecond);

// Undoing and redoing a one-point move of the racing line through the Edit
// menu's command, as Ctrl+Z runs it: the history, the document's listeners
// (the views are told to draw again) and the menu update. Compare with
// BM_RedrawFull3DView: one undo (half an iteration) must take no longer
// than one redraw.
void BM_EditorUndoRedoPointMove(benchmark::State& state)
{
    RedrawFixture& f = Redraw();
    CWall* line = f.doc->m_Keep->GetLine(CBfpKeep::kRacingLine);
    CVertex* p = line->m_Points.At<CVertex>(line->GetCount() / 2);
    f.doc->m_SelectedPoint = p;
    f.doc->ApplyPointEdit(p->m_X + 10, p->m_Y, p->m_Z, false);
    CMainFrame* frame = f.editor.app->MainFrame();
    for (auto _ : state) {
        frame->OnCommand(ID_EDIT_UNDO);
        frame->OnCommand(ID_EDIT_REDO);
    }
    frame->OnCommand(ID_EDIT_UNDO);
}
BENCHMARK(BM_EditorUndoRedoPointMove)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The frame after an undo: the undo, then the view drawn once more with
// whatever the undo left for its caches to do.
void BM_EditorUndoThenRedraw(benchmark::State& state)
{
    RedrawFixture& f = Redraw();
    CWall* line = f.doc->m_Keep->GetLine(CBfpKeep::kRacingLine);
    CVertex* p = line->m_Points.At<CVertex>(line->GetCount() / 3);
    f.doc->m_SelectedPoint = p;
    f.doc->ApplyPointEdit(p->m_X + 10, p->m_Y, p->m_Z, false);
    CMainFrame* frame = f.editor.app->MainFrame();
    CCamera camera = FarCamera();
    bool undo = true;
    for (auto _ : state) {
        frame->OnCommand(undo ? ID_EDIT_UNDO : ID_EDIT_REDO);
        undo = !undo;
        f.gl.Frame(camera);
        glPushMatrix();
        f.doc->Draw(f.renderers);
        glPopMatrix();
        glFinish();
    }
    if (!undo)
        frame->OnCommand(ID_EDIT_UNDO);
}
BENCHMARK(BM_EditorUndoThenRedraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Takes the texts and nothing else.
class CTextOnlySink : public ITreeSink {
public:
    TreeEntry AddTreeEntry(TreeEntry, const std::string& text, int) override
    {
        bytes += text.size();
        return ++next;
    }
    void SetEntryData(TreeEntry, CDisplayItem*) override {}
    CDisplayItem* GetEntryData(TreeEntry) const override { return nullptr; }
    void DeleteEntry(TreeEntry) override {}
    TreeEntry GetRootEntry() const override { return 1; }
    std::size_t bytes = 0;
    TreeEntry next = 1;
};

std::string KeepPath() { return CSynthGame::KeepFile(Game(), kTrack); }

void BM_FormatKeepTreeTexts(benchmark::State& state)
{
    CBfpKeep keep;
    keep.Load(KeepPath());
    std::size_t entries = 0;
    for (auto _ : state) {
        CTextOnlySink sink;
        keep.FillBranches(sink, 1);
        entries = sink.next;
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_FormatKeepTreeTexts)->Unit(benchmark::kMillisecond);

void BM_ExpandKeepTreeEntry(benchmark::State& state)
{
    CObjectTreeModel model;
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(400, 600);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        auto keep = std::make_unique<CBfpKeep>();
        keep->Load(KeepPath());
        TreeEntry e = model.AddTreeEntry(model.GetRootEntry(), "Zelka Keep File", 2);
        keep->SetTreeEntry(&model, e);
        keep->FillTree(e, model);
        model.Flush();
        view.expand(model.IndexFromEntry(model.GetRootEntry()));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // What the tree does when the user expands the entry.
        view.expand(model.IndexFromEntry(e));
        keep->ExpandSubTree(model, e);
        model.Flush();
        QCoreApplication::processEvents();
        state.PauseTiming();
        keep.reset(); // deletes its entry
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandKeepTreeEntry)->Unit(benchmark::kMillisecond);

void BM_CoreReadTrackSet(benchmark::State& state)
{
    for (auto _ : state) {
        CBfp track(nullptr);
        track.Load(CSynthGame::TrackFile(Game(), kTrack));
        CBfpKeep keep;
        keep.Load(KeepPath());
        CBfa archive;
        archive.Load(CSynthGame::TrackArchive(Game(), kTrack));
        benchmark::DoNotOptimize(track.GetModelCount());
    }
}
BENCHMARK(BM_CoreReadTrackSet)->Unit(benchmark::kMillisecond);

void BM_EditorStartNothingOpen(benchmark::State& state)
{
    for (auto _ : state) {
        Editor editor(true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_EditorStartNothingOpen)->Unit(benchmark::kMillisecond);

void BM_EditorOpenTrackSetNoViews(benchmark::State& state)
{
    for (auto _ : state) {
        Editor editor(false);
        QCoreApplication::processEvents();
        editor.Open();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_EditorOpenTrackSetNoViews)->Unit(benchmark::kMillisecond);

void BM_EditorOpenTrackSetFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        Editor editor(true);
        QCoreApplication::processEvents();
        // The first frame in the state a track opens in (wire frame, the
        // settings' view flags).
        CZelkaEditorDoc* doc = editor.Open();
        auto* view = qobject_cast<CZelkaEditorView*>(doc->GetViews().first());
        view->update();
        while (view->FramesDrawn() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
BENCHMARK(BM_EditorOpenTrackSetFirstFrame)->Unit(benchmark::kMillisecond);

// The fixed cost of a 3D view's first frame on this OpenGL (context, frame
// buffer, first shader variants): the small car model.
void BM_EditorOpenSmallModelFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        Editor editor(true);
        QCoreApplication::processEvents();
        CDocument* doc = editor.app->OpenDocumentFile(QString::fromStdString(CSynthGame::CarModel(Game())));
        auto* view = qobject_cast<CZelkaEditorView*>(doc->GetViews().first());
        view->update();
        while (view->FramesDrawn() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
BENCHMARK(BM_EditorOpenSmallModelFirstFrame)->Unit(benchmark::kMillisecond);

// An autosave of the large track set (big file and keep file into the
// recovery folder), beside a Save Track of the same data into the game
// folder. The autosave runs on the user-interface thread between events,
// never during a drag: its time is what an event that comes in while it
// runs may wait.
void BM_AutosaveLargeTrackSet(benchmark::State& state)
{
    Editor editor(false);
    CZelkaEditorDoc* doc = editor.Open();
    doc->SetModifiedFlag(true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (!editor.app->Autosave()->SaveNow(doc))
            state.SkipWithError("the autosave failed");
    }
    for (const CDocument::FileData& f : doc->FilesToSave())
        bytes += f.bytes.size();
    state.counters["MB_written"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_AutosaveLargeTrackSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveTrackLargeTrackSet(benchmark::State& state)
{
    Editor editor(false);
    CZelkaEditorDoc* doc = editor.Open();
    for (auto _ : state) {
        doc->SetModifiedFlag(true);
        if (!CTrackDocCommands::SaveTrackFiles(*doc, Game(), kTrack))
            state.SkipWithError("Save Track failed");
    }
}
BENCHMARK(BM_SaveTrackLargeTrackSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    g_stdout = std::cout.rdbuf();
    QTemporaryDir root;
    g_root = &root;
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root.path() + "/system").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    Game();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
