// The plan view's kept pictures: a repaint, and the last frame of a drag,
// show exactly the picture of drawing every segment of the plan straight
// onto the window in one list, and a drag step draws none of the kept
// pictures again.
#include "CGuiTestSupport.h"

#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CMainFrame.h"
#include "CPlanCache.h"
#include "CVertex.h"
#include "CWall.h"
#include "CZelkaEditor2DView.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {
// The plan as the view drew it before it kept pictures: each batch of
// segments mapped into one list and drawn with one call, nothing skipped.
class CAllAtOncePainter : public IPainter2D {
public:
    // Antialiasing off and no brush, so every shape lands on whole pixels and the reference can be
    // compared pixel by pixel.
    CAllAtOncePainter(QPainter& painter, const CPlanMapping& map) : m_Painter(painter), m_Map(map)
    {
        m_Painter.setRenderHint(QPainter::Antialiasing, false);
        m_Painter.setBrush(Qt::NoBrush);
    }
    void DrawLines(const CPen2D& pen, const int* c, std::size_t count) override
    {
        QVector<QLine> lines;
        // Four ints per segment, plan x1, y1, x2, y2, each mapped to window pixels; all segments
        // of one call go into one list.
        for (std::size_t i = 0; i < count; ++i, c += 4)
            lines.append(QLine(m_Map.X(c[0]), m_Map.Y(c[1]), m_Map.X(c[2]), m_Map.Y(c[3])));
        // Width 0 gives a one-pixel cosmetic pen at any scale.
        m_Painter.setPen(QPen(QColor(pen.r, pen.g, pen.b), 0));
        m_Painter.drawLines(lines);
    }
    void DrawRects(const CPen2D& pen, bool filled, const int* c, std::size_t count) override
    {
        const QColor colour(pen.r, pen.g, pen.b);
        for (std::size_t i = 0; i < count; ++i, c += 4) {
            const int l = m_Map.X(c[0]), t = m_Map.Y(c[1]);
            // After mapping, each rectangle is at least one pixel wide and one pixel high.
            const int r = std::max(m_Map.X(c[2]), l + 1), b = std::max(m_Map.Y(c[3]), t + 1);
            // Two pixels or less on a side: filled solid in the pen colour. For example, mapped
            // corners (10, 10) and (12, 13) give 2 by 3 and take this branch.
            if (r - l <= 2 || b - t <= 2) {
                m_Painter.fillRect(l, t, r - l, b - t, colour);
                continue;
            }
            // A filled rectangle gets a black interior inside the outline. drawRect with a
            // cosmetic pen covers width + 1 pixels, hence the -1.
            if (filled)
                m_Painter.fillRect(l + 1, t + 1, r - l - 2, b - t - 2, Qt::black);
            m_Painter.setPen(QPen(colour, 0));
            m_Painter.setBrush(Qt::NoBrush);
            m_Painter.drawRect(l, t, r - l - 1, b - t - 1);
        }
    }
    void DrawNumbers(const int* items, std::size_t count) override
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The font's pixel size follows the vertical scale: 12 plan units at sy 0.5 give 6 pixels,
        // and never fewer than 1.
        font.setPixelSize(std::max(1, static_cast<int>(12.0 * m_Map.sy + 0.5)));
        m_Painter.setFont(font);
        m_Painter.setPen(Qt::black);
        const int ascent = m_Painter.fontMetrics().ascent();
        // Three ints per number: plan x, plan y and the value. Adding the ascent puts the top of
        // the text at the mapped point.
        for (std::size_t i = 0; i < count; ++i, items += 3)
            m_Painter.drawText(m_Map.X(items[0]), m_Map.Y(items[1]) + ascent, QString::number(items[2]));
    }

private:
    QPainter& m_Painter;
    CPlanMapping m_Map;
};

// Paints a white image the size of the viewport. First comes the centre cross: two default-pen
// segments reaching 1000 units each way from the document's origin. Then comes the document's
// whole plan through the all-at-once painter.
QImage Reference(CZelkaEditor2DView* view, CZelkaEditorDoc* doc)
{
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CAllAtOncePainter out(painter, view->ScreenMapping());
    const int c[8] = {doc->m_X0 - 1000, doc->m_Y0,        doc->m_X0 + 1000, doc->m_Y0,
                      doc->m_X0,        doc->m_Y0 - 1000, doc->m_X0,        doc->m_Y0 + 1000};
    out.DrawLines(CPen2D{}, c, 1);
    out.DrawLines(CPen2D{}, c + 4, 1);
    doc->Draw2D(out);
    return image;
}

QImage Shown(CZelkaEditor2DView* view)
{
    // grab renders the viewport through its own paint handling. Converting to RGB32 matches the
    // reference's format, so pixel values compare directly.
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int Differences(const QImage& a, const QImage& b)
{
    // -1 marks images of different sizes, so a size mismatch never passes a comparison with 0.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int NonWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
}

struct Setup {
    CZelkaEditorDoc* doc = nullptr;
    CZelkaEditor2DView* view = nullptr;
};

Setup Open(CGuiTestEnv& env, bool numbers)
{
    Setup s;
    // Sized and shown first, because the plan view is fitted to its window when it opens.
    env.App().MainFrame()->resize(1000, 800);
    env.App().MainFrame()->show();
    if (!QTest::qWaitForWindowExposed(env.App().MainFrame()))
        qWarning("main window not exposed");
    env.App().OpenTrackSet(CGuiTestEnv::GameDir().toStdString(), "Demo", false);
    s.doc = dynamic_cast<CZelkaEditorDoc*>(env.App().Documents().front().get());
    // Height map on, so the triangles are part of the compared picture; numbers on or off per row.
    s.doc->m_Keep->m_ShowHeightMap = true;
    s.doc->m_Keep->m_ShowNumbers = numbers;
    env.App().Open2DView(s.doc);
    s.view = qobject_cast<CZelkaEditor2DView*>(env.App().MainFrame()->ActiveView());
    if (s.view && !QTest::qWaitForWindowExposed(s.view))
        qWarning("window not exposed");
    return s;
}

QPoint LogicalOf(const Setup& s, const CVertex& p)
{
    // Plan y grows upward while logical y grows downward around the document's origin. With origin
    // (1000, 1000), point (10, 20) maps to (1010, 980).
    return QPoint(static_cast<int>(s.doc->m_X0 + p.m_X), static_cast<int>(s.doc->m_Y0 - p.m_Y));
}

QPoint DeviceOf(const Setup& s, const CVertex& p) { return s.view->LogicalToDevice(LogicalOf(s, p)); }

void MoveTo(QWidget* w, QPoint to)
{
    // The event's button is NoButton while the held buttons include Left, as in a move during a
    // drag. Sent directly, it is handled before the next line.
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
} // namespace

class CPlanLayersTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from empty settings, so view options from an earlier test cannot change
    // what is drawn.
    void init() { QSettings(QSettings::UserScope, "RuvedAdoravAdozavud", "ZelkaEditor").clear(); }

    void repaintShowsTheWholePlanAsOneListWouldDrawIt_data()
    {
        QTest::addColumn<int>("zooms");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("fitted") << 0 << false << false;
        QTest::newRow("fitted, numbers") << 0 << true << false;
        QTest::newRow("zoomed in, numbers") << 6 << true << false;
        // Nine zoom steps, then scrolled to the right edge and a third of the way down, so the
        // window shows a corner of a magnified plan.
        QTest::newRow("zoomed in and scrolled to a corner") << 9 << true << true;
    }
    void repaintShowsTheWholePlanAsOneListWouldDrawIt()
    {
        QFETCH(int, zooms);
        QFETCH(bool, numbers);
        QFETCH(bool, scrolled);
        CGuiTestEnv env;
        Setup s = Open(env, numbers);
        QVERIFY(s.view);
        // Zoom in on a point of the racing line, where the lines, their
        // marks and numbers cross the window's edges.
        const CVertex& p = *s.doc->m_Keep->m_Lines.At<CWall>(1)->m_Points.At<CVertex>(3);
        const QPoint at = LogicalOf(s, p);
        for (int i = 0; i < zooms; ++i)
            s.view->ZoomInAt(&at);
        if (scrolled) {
            s.view->horizontalScrollBar()->setValue(s.view->horizontalScrollBar()->maximum());
            s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum() / 3);
        }
        const QImage shown = Shown(s.view);
        const QImage reference = Reference(s.view, s.doc);
        // Guards against a blank reference, which would otherwise match a blank window.
        QVERIFY(NonWhite(reference) > 100);
        QCOMPARE(Differences(shown, reference), 0);
        // A repaint from the kept pictures shows the same.
        const int draws = s.view->Layers().FrameDraws();
        QCOMPARE(Differences(Shown(s.view), reference), 0);
        QCOMPARE(s.view->Layers().FrameDraws(), draws);
    }

    void aDragRepaintsWhatMovesAndEndsOnTheWholePicture_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("physical");
        QTest::newRow("racing line") << int(ID_2D_TOOL_3) << false;
        QTest::newRow("height map point") << int(ID_2D_TOOL_0) << true;
    }
    void aDragRepaintsWhatMovesAndEndsOnTheWholePicture()
    {
        QFETCH(int, tool);
        QFETCH(bool, physical);
        CGuiTestEnv env;
        Setup s = Open(env, true);
        QVERIFY(s.view);
        CMainFrame& frame = *env.App().MainFrame();
        CVertex* point = physical ? s.doc->m_Keep->m_Points.At<CVertex>(s.doc->m_Keep->m_Points.GetCount() / 2)
                                  : s.doc->m_Keep->m_Lines.At<CWall>(1)->m_Points.At<CVertex>(3);
        const QPoint at = LogicalOf(s, *point);
        for (int i = 0; i < 4; ++i)
            s.view->ZoomInAt(&at);
        // The tool of the row decides which kind of point the press may pick.
        frame.OnCommand(tool);
        const QImage before = Shown(s.view);
        const QPoint from = DeviceOf(s, *point);
        QTest::mousePress(s.view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The press must pick exactly the point zoomed on, or the drag below would move some other
        // point.
        QCOMPARE(s.doc->m_SelectedPoint, point);
        MoveTo(s.view->viewport(), from + QPoint(6, 3));
        // This first move starts the drag. Its grab lets the view prepare what the drag needs
        // before the counters are read.
        Shown(s.view);
        const int models = s.view->Layers().ModelLayerDraws(), frames = s.view->Layers().FrameDraws();
        const int builds = s.doc->PlanCache().Builds();
        // Five more moves of (4, 2) pixels each, ending (26, 13) from the press; that is where the
        // release happens.
        for (int step = 1; step <= 5; ++step) {
            MoveTo(s.view->viewport(), from + QPoint(6 + 4 * step, 3 + 2 * step));
            const QImage during = Shown(s.view);
            // What moves is drawn over the kept picture.
            QVERIFY(Differences(during, before) > 0);
        }
        // No drag step redrew the models' layer or a whole frame, nor rebuilt the plan cache.
        QCOMPARE(s.view->Layers().ModelLayerDraws(), models);
        QCOMPARE(s.view->Layers().FrameDraws(), frames);
        QCOMPARE(s.doc->PlanCache().Builds(), builds);
        const QPoint to = from + QPoint(26, 13);
        // Releasing ends the drag, so the next paint is the full last frame.
        QTest::mouseRelease(s.view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(!s.doc->MovingPoint());
        // The last frame: the whole picture in its drawing order; the
        // models' picture is kept.
        const QImage after = Shown(s.view);
        QCOMPARE(Differences(after, Reference(s.view, s.doc)), 0);
        // The point did move, so the picture differs from the one before the drag.
        QVERIFY(Differences(after, before) > 0);
        QCOMPARE(s.view->Layers().ModelLayerDraws(), models);
    }
};

QTEST_MAIN(CPlanLayersTest)
#include "CPlanLayersTest.moc"
