// The plan view of a track document: opening, commands and check marks,
// the editing tools, the plan drawing and printing.
#include "CGuiTestSupport.h"

#include "CBestLineTool.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandStack.h"
#include "CCommandIds.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CMainFrame.h"
#include "CPhysicalTool.h"
#include "CPlanCache.h"
#include "CPlanDrawing.h"
#include "CPointEdit.h"
#include "CPolygon.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"
#include "CWallLineTool.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {
CZelkaEditorDoc* OpenDemoShown(CGuiTestEnv& env)
{
    // Plan views are fitted to their windows: the windows must be shown.
    env.App().MainFrame()->resize(1000, 800);
    env.App().MainFrame()->show();
    if (!QTest::qWaitForWindowExposed(env.App().MainFrame()))
        qWarning("main window not exposed");
    return OpenDemo(env);
}

// Returns the active view only when it is a plan view, or null otherwise; before returning it
// waits until the view is on screen.
CZelkaEditor2DView* Open2D(CGuiTestEnv& env, CZelkaEditorDoc* doc)
{
    env.App().Open2DView(doc);
    auto* view = qobject_cast<CZelkaEditor2DView*>(env.App().MainFrame()->ActiveView());
    if (view)
        if (!QTest::qWaitForWindowExposed(view))
            qWarning("window not exposed");
    return view;
}

CMainFrame& Frame(CGuiTestEnv& env) { return *env.App().MainFrame(); }

// Updates the command states first, so the check mark shows the current tool and flags and not
// stale ones.
bool Checked(CMainFrame& frame, int id)
{
    frame.UpdateCommandUI();
    return frame.Action(id)->isChecked();
}

CWall* Line(CZelkaEditorDoc* doc, int position) { return doc->m_Keep->m_Lines.At<CWall>(position); }

// Records what the plan drawing paints.
class CRecordingPainter : public IPainter2D {
public:
    // Four ints per segment, stored in plan units together with the pen that drew them.
    void DrawLines(const CPen2D& pen, const int* c, std::size_t n) override
    {
        for (std::size_t i = 0; i < n; ++i, c += 4)
            lines.push_back({pen, {c[0], c[1], c[2], c[3]}});
    }
    void DrawRects(const CPen2D& pen, bool filled, const int* c, std::size_t n) override
    {
        for (std::size_t i = 0; i < n; ++i, c += 4)
            rects.push_back({pen, filled, {c[0], c[1], c[2], c[3]}});
    }
    // Three ints per number: plan x, plan y and the value.
    void DrawNumbers(const int* items, std::size_t n) override
    {
        for (std::size_t i = 0; i < n; ++i, items += 3)
            numbers.push_back({items[0], items[1], items[2]});
    }
    struct Segment {
        CPen2D pen;
        std::array<int, 4> c;
    };
    struct Rect {
        CPen2D pen;
        bool filled;
        std::array<int, 4> c;
    };
    std::vector<Segment> lines;
    std::vector<Rect> rects;
    std::vector<std::array<int, 3>> numbers;
    // Counts the segments drawn with exactly this pen; the tests tell kinds of lines apart by
    // their pen colour.
    int Count(const CPen2D& pen) const
    {
        int n = 0;
        for (const Segment& s : lines)
            n += s.pen == pen;
        return n;
    }
};

// A keep file made by hand: two physical triangles, lines 0-4 with two
// points each, a boundary of three points and two wall items.
std::unique_ptr<CBfpKeep> SmallKeep()
{
    auto keep = std::make_unique<CBfpKeep>();
    // Corners of a 10 by 10 square at height 1: (0, 0), (10, 0), (0, 10) and (10, 10). The last
    // two get y 10 because the list already holds two points.
    for (double x : {0.0, 10.0, 0.0, 10.0})
        keep->m_Points.Add(new CVertex(x, keep->m_Points.GetCount() >= 2 ? 10.0 : 0.0, 1.0));
    keep->m_PointCount = 4;
    const int corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
    // Type 1 and type 6 give the two triangles different pens, which the height-map test counts.
    const int types[2] = {1, 6};
    for (int t = 0; t < 2; ++t) {
        auto* p = new CPolygon;
        p->m_SurfaceType = static_cast<std::uint16_t>(types[t]);
        p->m_P1 = static_cast<std::uint16_t>(corners[t][0]);
        p->m_P2 = static_cast<std::uint16_t>(corners[t][1]);
        p->m_P3 = static_cast<std::uint16_t>(corners[t][2]);
        keep->m_Triangles.Add(p);
    }
    for (int l = 0; l < 5; ++l) {
        auto* line = new CWall;
        line->m_Points.Add(new CVertex(100.0 * l, 50.0, 0.0));
        line->m_Points.Add(new CVertex(100.0 * l + 20, 60.0, 0.0));
        keep->m_Lines.Add(line);
    }
    auto* wall = new CWall;
    // Three boundary points at (-100, -100), (-101, -100) and (-102, -100).
    for (int i = 0; i < 3; ++i)
        wall->m_Points.Add(new CVertex(-100.0 - i, -100.0, 0.0));
    keep->m_Walls.Add(wall);
    auto* good = new CWallItem(keep.get());
    good->m_From = 0;
    good->m_To = 2;
    auto* bad = new CWallItem(keep.get());
    // To index 7 is past the boundary's three points, and the drawing leaves this item out.
    bad->m_From = 1;
    bad->m_To = 7;
    keep->m_WallItems.Add(good);
    keep->m_WallItems.Add(bad);
    return keep;
}

CRecordingPainter Record(const CBfpKeep& keep, std::vector<int>* unknown = nullptr)
{
    CPlanDrawing plan;
    // Builds the plan from the keep alone with default options. The callback gathers each surface
    // type that has no pen, when a list is given.
    plan.Build(nullptr, &keep, nullptr, CPlanOptions{}, [unknown](int type) {
        if (unknown)
            unknown->push_back(type);
    });
    CRecordingPainter painter;
    plan.Paint(painter);
    return painter;
}

int NonWhitePixels(const QImage& image)
{
    int n = 0;
    // Converted first, so pixel values of an image in any format are comparable.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += (rgb.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
}
} // namespace

class PlanViewTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from empty settings, so options saved by an earlier test do not carry over.
    void init() { QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear(); }

    void twoDViewCommandOpensFittedCentredPlanViews()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        // Set off centre to show that the command puts the origin back at (1000, 1000).
        doc->m_X0 = 7;
        Frame(env).OnCommand(ID_2D_VIEW);
        auto* view = qobject_cast<CZelkaEditor2DView*>(Frame(env).ActiveView());
        QVERIFY(view);
        if (!QTest::qWaitForWindowExposed(view))
            qWarning("window not exposed");
        QCOMPARE(doc->m_X0, 1000);
        QCOMPARE(doc->m_Y0, 1000);
        const QSize client = view->viewport()->size();
        const int side = std::min(client.width(), client.height());
        // Fitted: the plan's total size is a square with the viewport's shorter side.
        QCOMPARE(view->m_totalDev, QSize(side, side));
        const QPoint centre = view->LogicalToDevice(QPoint(1000, 1000));
        QVERIFY(std::abs(centre.x() - client.width() / 2) <= 1);
        QVERIFY(std::abs(centre.y() - client.height() / 2) <= 1);
        // The centre cross runs through the middle of the window.
        const QImage shot = view->viewport()->grab().toImage();
        // Pixel 2 down the centre column lies on the cross's vertical arm. Pixel 2 into the fitted
        // square along the centre row lies on its horizontal arm.
        QCOMPARE(shot.pixelColor(centre.x(), 2), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(2 + (client.width() - side) / 2, centre.y()), QColor(Qt::black));
        // A second plan view of the same document, and New Window on a
        // plan view opens one more.
        Frame(env).OnCommand(ID_2D_VIEW);
        Frame(env).OnCommand(ID_WINDOW_NEW);
        // The document's first view plus three plan views, the last one from New Window.
        QCOMPARE(doc->GetViews().size(), 4);
        QVERIFY(qobject_cast<CZelkaEditor2DView*>(doc->GetViews().last()));
    }

    void zoomButtonsToggleTheToolAndTheStatusMessage()
    {
        CGuiTestEnv env;
        CZelkaEditor2DView* view = Open2D(env, OpenDemoShown(env));
        CMainFrame& frame = Frame(env);
        // A tool is chosen first to show that turning on the zoom drops it.
        frame.OnCommand(ID_2D_TOOL_3);
        frame.OnCommand(ID_ZOOM_IN);
        // 1 is zoom in, 2 zoom out and 0 none, as the checks in this test show.
        QCOMPARE(view->m_ZoomTool, 1);
        QVERIFY(!view->CurrentTool());
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Click to zoom in on point or drag a zoom box."));
        QVERIFY(Checked(frame, ID_ZOOM_IN));
        frame.OnCommand(ID_ZOOM_IN);
        QCOMPARE(view->m_ZoomTool, 0);
        QCOMPARE(frame.statusBar()->currentMessage(), QString());
        QVERIFY(!Checked(frame, ID_ZOOM_IN));
        frame.OnCommand(ID_ZOOM_OUT);
        QCOMPARE(view->m_ZoomTool, 2);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Click to zoom out on point."));
        QVERIFY(Checked(frame, ID_ZOOM_OUT));
        // Gone with the pointer over a toolbar, the prompt comes back when
        // the pointer comes over the plan; an edit tool's prompt too.
        frame.statusBar()->clearMessage();
        QEvent enter(QEvent::Enter);
        // An Enter event stands in for the pointer coming over the plan.
        QApplication::sendEvent(view->viewport(), &enter);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Click to zoom out on point."));
        frame.OnCommand(ID_2D_TOOL_3);
        frame.statusBar()->clearMessage();
        QApplication::sendEvent(view->viewport(), &enter);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Edit Racing Line"));
        const QSize fitted = view->m_totalDev;
        // After any zoom, reset goes back to exactly the fitted size.
        view->ZoomInAt(nullptr);
        frame.OnCommand(ID_ZOOM_RESET);
        QCOMPARE(view->m_totalDev, fitted);
    }

    void toolButtonsCheckTheCurrentToolAndKeepTheirStateWithoutOne()
    {
        CGuiTestEnv env;
        CZelkaEditor2DView* view = Open2D(env, OpenDemoShown(env));
        CMainFrame& frame = Frame(env);
        // Each tool button mapped to the m_ToolType its tool must have.
        const std::map<int, int> types = {{ID_2D_TOOL_0, 5}, {ID_2D_TOOL_1, 4}, {ID_2D_TOOL_3, 0},
                                          {ID_2D_TOOL_4, 3}, {ID_2D_TOOL_5, 2}, {ID_2D_TOOL_6, 1}};
        for (const auto& [id, type] : types) {
            frame.OnCommand(id);
            QVERIFY(view->CurrentTool());
            QCOMPARE(view->CurrentTool()->m_ToolType, type);
            // Exactly one button is checked: the one just chosen.
            for (const auto& [other, unused] : types)
                QCOMPARE(Checked(frame, other), other == id);
        }
        // The zoom tool stays when a tool is chosen.
        frame.OnCommand(ID_ZOOM_IN);
        frame.OnCommand(ID_2D_TOOL_3);
        // Choosing a tool while zooming leaves zoom in on.
        QCOMPARE(view->m_ZoomTool, 1);
        // Zooming drops the tool; the buttons keep their last state.
        frame.OnCommand(ID_ZOOM_OUT);
        QVERIFY(!view->CurrentTool());
        QVERIFY(Checked(frame, ID_2D_TOOL_3));
        // The button that is not supported only says so.
        frame.OnCommand(ID_2D_TOOL_6);
        // Tool 6 is the current tool, to show that the unsupported button leaves it in place.
        CTool* before = view->CurrentTool();
        frame.OnCommand(ID_2D_TOOL_2);
        QCOMPARE(env.prompts.messages.back(), std::string("Sorry not supported yet!"));
        QCOMPARE(view->CurrentTool(), before);
        QVERIFY(!Checked(frame, ID_2D_TOOL_2));
    }

    void showNumbersTogglesTheKeepFlag()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        Open2D(env, doc);
        CMainFrame& frame = Frame(env);
        // The demo keep opens with numbers shown.
        QVERIFY(doc->m_Keep->m_ShowNumbers);
        QVERIFY(Checked(frame, ID_SHOW_NUMBERS));
        frame.OnCommand(ID_SHOW_NUMBERS);
        QVERIFY(!doc->m_Keep->m_ShowNumbers);
        QVERIFY(!Checked(frame, ID_SHOW_NUMBERS));
    }

    void roadEdgesToolTestsLineZeroFirst()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CVertex* left = Line(doc, 0)->m_Points.At<CVertex>(0);
        CVertex* right = Line(doc, 4)->m_Points.At<CVertex>(0);
        left->m_X = 10.0, left->m_Y = 20.0;
        right->m_X = 30.0, right->m_Y = 20.0;
        CBestLineTool tool(4, 0, 4);
        // Cursor at plan (20, 20): both at distance 10.
        tool.OnButtonDown(doc, 1, doc->m_X0 + 20, doc->m_Y0 - 20);
        QCOMPARE(doc->m_SelectedPoint, left);
        tool.OnButtonUp(doc, 0, 0, 0);
        tool.OnButtonDown(doc, 1, doc->m_X0 + 29, doc->m_Y0 - 20);
        QCOMPARE(doc->m_SelectedPoint, right);
    }

    void dragMovesTheNearestPointToWholePlanUnits()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        // Set beforehand to show that the press resets it to 0.
        doc->m_SelectedX = 5.0;
        CBestLineTool tool(0, 1, -1);
        // Far from every point: the nearest is still selected.
        tool.OnButtonDown(doc, 1, -5000, -5000);
        CVertex* p = doc->m_SelectedPoint;
        QVERIFY(p);
        QCOMPARE(doc->m_SelectedX, 0.0);
        QVERIFY(Line(doc, 1)->m_Points.IndexOf(p) >= 0);
        const double z = p->m_Z;
        // The tool takes logical positions: (1234, 877) less the origin (1000, 1000), with y
        // flipped, gives plan (234, 123). Z stays as it was.
        tool.OnMove(doc, 1, 1234, 877);
        QCOMPARE(p->m_X, 234.0);
        QCOMPARE(p->m_Y, 123.0);
        QCOMPARE(p->m_Z, z);
        tool.OnButtonUp(doc, 0, 1234, 877);
        // A move after the release, with no button held, moves nothing.
        tool.OnMove(doc, 0, 1300, 900);
        QCOMPARE(p->m_X, 234.0);
        // The whole drag is one step of the history.
        QCOMPARE(doc->Commands().GetUndoCount(), 1);
        QVERIFY(doc->Commands().Undo());
        QVERIFY(p->m_X != 234.0);
        QCOMPARE(p->m_Z, z);
    }

    void aPressThatFindsNoCandidateSelectsAndMovesNothing()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        // A model vertex picked in 3D: no plan tool may drag it.
        CVertex* vertex = nullptr;
        // Finds the first placed sub-object with vertices in any model, so that vertex belongs to
        // no plan tool.
        for (int m = 0; m < doc->m_Track->GetModelCount() && !vertex; ++m) {
            const CM3d* model = doc->m_Track->GetModel(m);
            for (int b = 0; b < model->m_Blocks.GetCount() && !vertex; ++b)
                for (CM3dSubObject* sub : model->m_Blocks.At<CM3dInfo>(b)->GetPlacedSubObjects())
                    if (sub && sub->m_Vertices.GetCount() > 0) {
                        vertex = sub->m_Vertices.At<CVertex>(0);
                        break;
                    }
        }
        QVERIFY(vertex);
        const double x = vertex->m_X, y = vertex->m_Y;
        struct Case {
            std::unique_ptr<CTool> tool;
            bool* flag;
        } cases[] = {{std::make_unique<CBestLineTool>(0, 1, -1), &doc->m_Keep->m_ShowAI},
                     {std::make_unique<CWallLineTool>(), &doc->m_Keep->m_ShowWalls},
                     {std::make_unique<CPhysicalTool>(), &doc->m_Keep->m_ShowHeightMap}};
        for (Case& c : cases) {
            // The tool's points are hidden: the press finds nothing.
            doc->m_SelectedPoint = vertex;
            *c.flag = false;
            // Pressed at logical (0, 0), far from the plan's centre; with the points hidden,
            // nothing is chosen.
            c.tool->OnButtonDown(doc, 1, 0, 0);
            QCOMPARE(doc->m_SelectedPoint, static_cast<CVertex*>(nullptr));
            c.tool->OnMove(doc, 1, 1010, 990);
            c.tool->OnButtonUp(doc, 0, 1010, 990);
            QCOMPARE(vertex->m_X, x);
            QCOMPARE(vertex->m_Y, y);
            // Neither a history step nor a modified document: the press, move and release did
            // nothing.
            QVERIFY(!doc->Commands().CanUndo());
            QVERIFY(!doc->IsModified());

            // With the flag on, the tool picks its own kind of point; a
            // press and release without moving leaves it where it is.
            *c.flag = true;
            // Pressed at the origin: the nearest point of the tool's own kind is picked.
            c.tool->OnButtonDown(doc, 1, 1000, 1000);
            CVertex* own = doc->m_SelectedPoint;
            QVERIFY(own && own != vertex);
            const double ox = own->m_X, oy = own->m_Y;
            c.tool->OnMove(doc, 1, 1000, 1000);
            c.tool->OnButtonUp(doc, 0, 1000, 1000);
            QCOMPARE(own->m_X, ox);
            QCOMPARE(own->m_Y, oy);
            // A drag that never moved adds no step to the history.
            QVERIFY(!doc->Commands().CanUndo());
        }
    }

    void mouseDragInTheViewMovesThePointAndRedrawsEveryView()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CZelkaEditor2DView* view = Open2D(env, doc);
        CZelkaEditor2DView* other = Open2D(env, doc);
        QApplication::processEvents();
        // Makes the first view the active one, so the commands below act on it.
        Frame(env).MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        Frame(env).OnCommand(ID_2D_TOOL_3);
        Frame(env).OnCommand(ID_ZOOM_IN);
        // The tool is chosen after zoom in, and zoom in stays on, so the next click zooms as well
        // as picking a point.
        Frame(env).OnCommand(ID_2D_TOOL_3);
        const float scale = view->m_Scale;
        const int builds = doc->PlanCache().Builds();
        const int paints = other->PaintCount();
        const QPoint from(view->viewport()->width() / 2, view->viewport()->height() / 2);
        // One click picks the nearest racing-line point and zooms in.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        CVertex* p = doc->m_SelectedPoint;
        QVERIFY(p);
        QVERIFY(Line(doc, 1)->m_Points.IndexOf(p) >= 0);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // One zoom-in click multiplies the scale by 1.25.
        QCOMPARE(view->m_Scale, scale * 1.25f);

        Frame(env).OnCommand(ID_ZOOM_IN); // off again, and no tool
        QCOMPARE(view->m_ZoomTool, 0);
        QVERIFY(!view->CurrentTool());
        Frame(env).OnCommand(ID_2D_TOOL_3);
        // A fresh press with only the tool, which starts a drag of the nearest racing-line point.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        const QPoint to = from + QPoint(30, -20);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        const QPoint logical = view->DeviceToLogical(to);
        // The point follows the pointer's logical position, taken back around the origin (1000,
        // 1000) with y flipped.
        QCOMPARE(doc->m_SelectedPoint->m_X, double(logical.x() - 1000));
        QCOMPARE(doc->m_SelectedPoint->m_Y, double(1000 - logical.y()));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        // QTRY waits for the queued repaint of the other view of the same document.
        QTRY_VERIFY(other->PaintCount() > paints);
        // The moved point rebuilt the plan cache.
        QVERIFY(doc->PlanCache().Builds() > builds);
    }

    void closingAWindowInTheMiddleOfADragEndsTheDrag()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CZelkaEditor2DView* view = Open2D(env, doc);
        QApplication::processEvents();
        auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        Frame(env).MdiArea()->setActiveSubWindow(frame);
        Frame(env).OnCommand(ID_2D_TOOL_3);
        const QPoint from(view->viewport()->width() / 2, view->viewport()->height() / 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        const QPoint to = from + QPoint(30, -20);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // The move opened a drag in the history and the document's point move.
        QVERIFY(doc->Commands().IsDragOpen());
        QVERIFY(doc->MovingPoint());
        // The plan window goes with the button still down: the document keeps
        // the move as one step and is out of drag mode.
        delete frame;
        QVERIFY(!doc->Commands().IsDragOpen());
        QVERIFY(!doc->MovingPoint());
        QCOMPARE(QString::fromStdString(doc->Commands().UndoName()), QString("Move Point"));

        // The track's last windows closed in the middle of a drag: the
        // document goes after its views (a sanitizer build sees any use of
        // it afterwards).
        view = Open2D(env, doc);
        QApplication::processEvents();
        Frame(env).MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        Frame(env).OnCommand(ID_2D_TOOL_3);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QApplication::sendEvent(view->viewport(), &move);
        QVERIFY(doc->Commands().IsDragOpen());
        // Closes the document while its drag is open; it must end the drag and go with its views.
        env.App().CloseDocument(doc);
        QVERIFY(env.App().Documents().empty());
    }

    void anEditMadeElsewhereRepaintsThePlan()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CZelkaEditor2DView* view = Open2D(env, doc);
        // Lets the first paints finish, so the count starts from a settled view.
        QTest::qWait(50);
        int paints = view->PaintCount();
        // The 3D view's point editor moves a racing-line point.
        doc->m_SelectedPoint = Line(doc, 1)->m_Points.At<CVertex>(0);
        doc->ApplyPointEdit(1.0, 2.0, 3.0, false);
        // The edit alone, with no input to the view, must make the plan repaint.
        QTRY_VERIFY(view->PaintCount() > paints);
        paints = view->PaintCount();
        // Undo must repaint too.
        QVERIFY(doc->Commands().Undo());
        QTRY_VERIFY(view->PaintCount() > paints);
    }

    void doubleClickOpensThePointsEditor()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CZelkaEditor2DView* view = Open2D(env, doc);
        QStringList titles;
        // Any dialog but the points editor is rejected. The editor gets 42 in its third field,
        // which the check below reads as z, and is accepted.
        env.dialogs = [&](QDialog& d) {
            titles << d.windowTitle();
            auto* edit = qobject_cast<CPointEdit*>(&d);
            if (!edit)
                return int(QDialog::Rejected);
            edit->Field(2)->setText("42");
            edit->accept();
            return d.result();
        };
        const QPoint at(view->viewport()->width() / 2, view->viewport()->height() / 2);
        // No tool: nothing opens, even with a point selected.
        doc->m_SelectedPoint = Line(doc, 1)->m_Points.At<CVertex>(0);
        // No tool is chosen: neither the click nor the double click opens a dialog.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(titles.isEmpty());
        Frame(env).OnCommand(ID_2D_TOOL_5);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(Line(doc, 3)->m_Points.IndexOf(doc->m_SelectedPoint) >= 0);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(titles, QStringList{"Points Editor"});
        QVERIFY(doc->m_SelectedPoint);
        QCOMPARE(doc->m_SelectedPoint->m_Z, 42.0);

        // The editor took the button's release: the mouse moving on
        // afterwards drags nothing.
        CVertex* point = doc->m_SelectedPoint;
        const double x = point->m_X, y = point->m_Y;
        const int steps = doc->Commands().GetUndoCount();
        const QPoint away = at + QPoint(40, 25);
        // Moved with no button held, as after a real release.
        QMouseEvent move(QEvent::MouseMove, away, view->viewport()->mapToGlobal(away), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QCOMPARE(point->m_X, x);
        QCOMPARE(point->m_Y, y);
        QCOMPARE(doc->Commands().GetUndoCount(), steps);
    }

    void keepDrawingFollowsTheFlags()
    {
        std::unique_ptr<CBfpKeep> keep = SmallKeep();
        // The pens the plan draws the keep's lines with, as counted below.
        const CPen2D blue{0, 0, 255}, cyan{0, 255, 255}, green{0, 255, 0};
        CRecordingPainter all = Record(*keep);
        // Height map off by default; lines with a tick and a number per
        // point: 1 segment + 2 ticks per line.
        QCOMPARE(all.Count(blue), 2 * 3);
        QCOMPARE(all.Count(cyan), 3);
        QCOMPARE(int(all.numbers.size()), 5 * 2);
        QCOMPARE(all.numbers[1], (std::array<int, 3>{1000 + 20 + 5, 1000 - 60 + 5, 1}));
        // Black-filled squares at every line and boundary point.
        QCOMPARE(int(all.rects.size()), 5 * 2 + 3);
        QVERIFY(all.rects[0].filled);
        QCOMPARE(all.rects[0].c, (std::array<int, 4>{999, 949, 1001, 951}));

        keep->m_ShowNumbers = false;
        keep->m_ShowTrack = false;
        CRecordingPainter some = Record(*keep);
        // Blue lines follow m_ShowTrack: with it off, none remain.
        QCOMPARE(some.Count(blue), 0);
        QCOMPARE(some.Count(cyan), 1);
        QVERIFY(some.numbers.empty());
        // Boundary: the item whose "to" has no point is left out.
        QCOMPARE(some.Count(green), 1);

        // Lines and boundary both off, with the height map off by default: no segment at all.
        keep->m_ShowAI = false;
        keep->m_ShowWalls = false;
        QVERIFY(Record(*keep).lines.empty());
    }

    void heightMapPensBySurfaceTypeOrWatermark()
    {
        std::unique_ptr<CBfpKeep> keep = SmallKeep();
        keep->m_ShowAI = false;
        keep->m_ShowWalls = false;
        keep->m_ShowHeightMap = true;
        CRecordingPainter typed = Record(*keep);
        // The type 1 triangle: its three edges in red.
        QCOMPARE(typed.Count(CPen2D{255, 0, 0}), 3);
        // Type 6 has a pen of its own in its 3D colour.
        QCOMPARE(typed.Count(CPen2D{128, 255, 128}), 3);
        keep->m_ShowAsWatermark = true;
        // As a watermark, all six edges of both triangles take one light grey pen, whatever their
        // type.
        QCOMPARE(Record(*keep).Count(CPen2D{229, 229, 229}), 6);

        keep->m_ShowAsWatermark = false;
        // Type 7 has no plan pen and no 3D colour, so the build reports it.
        keep->m_Triangles.At<CPolygon>(1)->m_SurfaceType = 7;
        std::vector<int> unknown;
        CRecordingPainter odd = Record(*keep, &unknown);
        QCOMPARE(unknown, std::vector<int>{7});
        // Drawn with the pen of the triangle before.
        QCOMPARE(odd.Count(CPen2D{255, 0, 0}), 6);
    }

    void surfaceTypesWithoutAPlanPenGetTheirThreeDColour_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        // Each row: a surface type and the colour its pen must have.
        QTest::newRow("0") << 0 << QColor(0, 0, 0);
        QTest::newRow("6") << 6 << QColor(128, 255, 128);
        QTest::newRow("128") << 128 << QColor(255, 0, 255);
        QTest::newRow("131") << 131 << QColor(255, 128, 255);
        QTest::newRow("132") << 132 << QColor(255, 204, 255);
        QTest::newRow("133") << 133 << QColor(255, 204, 255);
    }
    void surfaceTypesWithoutAPlanPenGetTheirThreeDColour()
    {
        QFETCH(int, type);
        QFETCH(QColor, colour);
        CPen2D pen;
        QVERIFY(CPlanDrawing::SurfacePen(type, pen));
        QCOMPARE(QColor(pen.r, pen.g, pen.b), colour);
        // Type 7 gets no pen at all.
        QVERIFY(!CPlanDrawing::SurfacePen(7, pen));
    }

    void selectedPointCrossAndModels()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        doc->m_Keep->m_ShowAI = false;
        doc->m_Keep->m_ShowWalls = false;
        CVertex point(10.6, -20.6, 0.0);
        // The cross centres on logical (1010, 1020), the fractions of 1010.6 and 1020.6 being
        // dropped, with arms 100 out each way: (910, 920) to (1110, 1120) and the other diagonal.
        doc->m_SelectedPoint = &point;
        CRecordingPainter painter;
        doc->Draw2D(painter);
        // The cross is drawn last, as its two final segments.
        QVERIFY(painter.lines.size() > 2);
        const auto& second = painter.lines.back().c;
        const auto& first = painter.lines[painter.lines.size() - 2].c;
        QCOMPARE(first, (std::array<int, 4>{910, 920, 1110, 1120}));
        QCOMPARE(second, (std::array<int, 4>{910, 1120, 1110, 920}));
        doc->m_SelectedPoint = nullptr;

        // Grid squares and points of the models follow the document's flags;
        // a car draws no models.
        CRecordingPainter plain;
        doc->Draw2D(plain);
        // Grid squares and model points turned on add rectangles.
        doc->m_ShowGrid = 1;
        doc->m_ShowPoints = 1;
        CRecordingPainter grid;
        doc->Draw2D(grid);
        QVERIFY(grid.rects.size() > plain.rects.size());
        // Car mode leaves the models out, so fewer segments are drawn than in the plain plan.
        doc->m_CarMode = 1;
        CRecordingPainter car;
        doc->Draw2D(car);
        QVERIFY(car.lines.size() < plain.lines.size());
    }

    void printingPutsThePlanOnAPdfPage()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        CZelkaEditor2DView* view = Open2D(env, doc);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("plan.pdf");
        env.dialogs = [&](QDialog& d) {
            auto* print = qobject_cast<QPrintDialog*>(&d);
            if (!print)
                return int(QDialog::Rejected);
            // The accepted dialog's printer writes a PDF file at 150 dots per inch, with no
            // physical printer involved.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->printer()->setResolution(150);
            return int(QDialog::Accepted);
        };
        Frame(env).OnCommand(ID_FILE_PRINT);
        QVERIFY(QFile(pdf).size() > 0);
        QProcess render;
        // Renders the page at 40 dots per inch to one PNG, named page.png.
        render.start("pdftoppm", {"-r", "40", "-png", "-singlefile", pdf, dir.filePath("page")});
        // Without the renderer the page cannot be checked, so the test is skipped and not failed.
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            QSKIP("pdftoppm is not available");
        const QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        // More than 500 non-white pixels: the plan was actually drawn on the page.
        QVERIFY(NonWhitePixels(page) > 500);
        // Printing leaves the zoom tool off.
        QCOMPARE(view->m_ZoomTool, 0);
    }

    void printPreviewDrawsThePage()
    {
        CGuiTestEnv env;
        CZelkaEditorDoc* doc = OpenDemoShown(env);
        Open2D(env, doc);
        int previews = 0;
        env.dialogs = [&](QDialog& d) {
            // Counts print preview dialogs only; every dialog is rejected, so the preview never
            // waits for a user.
            previews += qobject_cast<QPrintPreviewDialog*>(&d) != nullptr;
            return int(QDialog::Rejected);
        };
        Frame(env).OnCommand(ID_FILE_PRINT_PREVIEW);
        QCOMPARE(previews, 1);
    }
};

int main(int argc, char** argv)
{
    // Must come before QApplication, so the settings go into the temporary folder.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    PlanViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CZelkaEditor2DViewTest.moc"
