// The zoom view's arithmetic: fitting, zooming to rectangles and points,
// the zoom tool's mouse handling and the printed page's mapping.
#include "CZoomView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace {
// A zoom view over a 2000 x 2000 area that draws nothing.
class CTestZoomView : public CZoomView {
public:
    explicit CTestZoomView(QSize client)
    {
        // With no frame, the widget's whole 400 x 300 size is the client area, which the expected
        // numbers below depend on.
        setFrameStyle(0);
        SetZoomSizes(QSize(2000, 2000));
        resize(client);
        show();
        // A window that is never exposed only gives a warning; the test still goes on and fits the
        // drawing.
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("window not exposed");
        // Fitting comes last, after the resize and show, so it works on the sized client rather
        // than a default one.
        ZoomToFit();
    }
    QSize Client() const { return ClientSize(); }

protected:
    void OnDraw(QPainter&, const CPlanMapping&) override {}
};

void Click(CZoomView& v, Qt::MouseButton button, QPoint at)
{
    QTest::mousePress(v.viewport(), button, Qt::NoModifier, at);
    QTest::mouseRelease(v.viewport(), button, Qt::NoModifier, at);
}

void Move(CZoomView& v, QPoint at)
{
    // Built by hand so the move reports the left button as held (buttons = LeftButton) while the
    // changing button is NoButton, as during a drag.
    QMouseEvent move(QEvent::MouseMove, at, v.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &move);
}
} // namespace

class PlanZoomTest : public QObject {
    Q_OBJECT
private slots:
    // Each row fits "from" into "to" at from's aspect. Wide page: 2000 x 2000 into 400 x 300 gives
    // 300 x 300, leaving 100 across. Wide drawing: 2000 x 1000 into 300 x 300 gives 300 x 150,
    // leaving 150 down.
    void fitAspectCutsTheLongSide_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<QSize>("remainder");
        QTest::newRow("wide page") << QSize(2000, 2000) << QSize(400, 300) << QSize(300, 300) << QSize(100, 0);
        QTest::newRow("tall page") << QSize(2000, 2000) << QSize(300, 400) << QSize(300, 300) << QSize(0, 100);
        QTest::newRow("same aspect") << QSize(2000, 1000) << QSize(400, 200) << QSize(400, 200) << QSize(0, 0);
        QTest::newRow("wide drawing") << QSize(2000, 1000) << QSize(300, 300) << QSize(300, 150) << QSize(0, 150);
    }
    void fitAspectCutsTheLongSide()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QSize, fitted);
        QFETCH(QSize, remainder);
        // Starting at -1, -1 shows that FitAspect writes both parts of the remainder, zeros
        // included.
        QSize rest(-1, -1);
        CZoomView::FitAspect(from, to, rest);
        QCOMPARE(to, fitted);
        QCOMPARE(rest, remainder);
    }

    void fitCentresTheDrawingWithoutScrollBars()
    {
        CTestZoomView v(QSize(400, 300));
        // The 300-pixel height limits the fit, so the scale is 300 / 2000 = 0.15 and 100 pixels
        // are left across.
        QCOMPARE(v.m_totalDev, QSize(300, 300));
        QCOMPARE(v.m_Scale, 300.0f / 2000.0f);
        // Lets pending layout events run before the scroll bars' visibility is read.
        QApplication::processEvents();
        QVERIFY(!v.horizontalScrollBar()->isVisible());
        QVERIFY(!v.verticalScrollBar()->isVisible());
        // Centred across, flush at the top.
        QCOMPARE(v.LogicalToDevice(QPoint(0, 0)), QPoint(50, 0));
        // 1000 * 0.15 = 150, plus the 50-pixel centring offset across, gives 200; the reverse
        // mapping must give back the same point.
        QCOMPARE(v.LogicalToDevice(QPoint(1000, 1000)), QPoint(200, 150));
        QCOMPARE(v.DeviceToLogical(QPoint(200, 150)), QPoint(1000, 1000));
    }

    void zoomInAndOutMultiplyAndDivideByTheFactor()
    {
        CTestZoomView v(QSize(400, 300));
        const float fitted = v.m_Scale;
        const QPoint p(1000, 1000);
        // Two steps of 1.25 give 0.15 * 1.5625 = 0.234375, so the drawing is 468 x 468 and is
        // larger than 400 x 300.
        v.ZoomInAt(&p, 1.25f);
        QCOMPARE(v.m_Scale, fitted * 1.25f);
        v.ZoomInAt(&p, 1.25f);
        QCOMPARE(v.m_Scale, fitted * 1.25f * 1.25f);
        QCOMPARE(v.m_totalDev, QSize(int(2000 * v.m_Scale), int(2000 * v.m_Scale)));
        // Larger than the window on both axes: scroll bars, the point in
        // the middle.
        QVERIFY(v.horizontalScrollBar()->maximum() > 0);
        QVERIFY(v.verticalScrollBar()->maximum() > 0);
        // Two pixels of slack allow for integer rounding when the zoom point is centred.
        QVERIFY((v.LogicalToDevice(p) - QPoint(v.Client().width() / 2, v.Client().height() / 2)).manhattanLength() <=
                2);
        float expected = v.m_Scale;
        // Three steps back give 0.12, a 240 x 240 drawing, so it is centred at (400 - 240) / 2 =
        // 80 across.
        for (int i = 0; i < 3; ++i) {
            v.ZoomOutAt(&p, 1.25f);
            expected /= 1.25f;
            QCOMPARE(v.m_Scale, expected);
        }
        // Narrower than the window across only: no bar across, centred.
        QVERIFY(v.m_totalDev.width() < v.Client().width());
        QCOMPARE(v.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(v.LogicalToDevice(QPoint(0, 0)).x(), (v.Client().width() - v.m_totalDev.width()) / 2);
    }

    void zoomingFarInOrOutKeepsSizesSound()
    {
        CTestZoomView v(QSize(400, 300));
        // A null point zooms without an anchor; 200 steps of 1.25 would be far outside int range
        // unless the view keeps the size bounded.
        for (int i = 0; i < 200; ++i)
            v.ZoomInAt(nullptr, 1.25f);
        QVERIFY(v.m_totalDev.width() > 0 && v.m_totalDev.width() <= (1 << 28));
        for (int i = 0; i < 400; ++i)
            v.ZoomOutAt(nullptr, 1.25f);
        // Zooming out twice as many times must still leave at least one pixel on each side, and
        // the centre must map inside the client.
        QVERIFY(v.m_totalDev.width() >= 1 && v.m_totalDev.height() >= 1);
        const QPoint d = v.LogicalToDevice(QPoint(1000, 1000));
        QVERIFY(d.x() >= 0 && d.x() <= v.Client().width());
    }

    void rectangleZoomsTheSameWhicheverWayItWasDragged_data()
    {
        // QRect keeps the points as given, so the reversed rows really carry left > right or top >
        // bottom.
        QTest::addColumn<QRect>("corners"); // left, top as first corner, right, bottom as second
        QTest::newRow("down right") << QRect(QPoint(800, 900), QPoint(1200, 1100));
        QTest::newRow("up left") << QRect(QPoint(1200, 1100), QPoint(800, 900));
        QTest::newRow("up right") << QRect(QPoint(800, 1100), QPoint(1200, 900));
    }
    void rectangleZoomsTheSameWhicheverWayItWasDragged()
    {
        QFETCH(QRect, corners);
        CTestZoomView v(QSize(400, 300));
        v.ZoomToRect({corners.left(), corners.top(), corners.right(), corners.bottom()});
        // The smaller of (401 / 400) and (301 / 200).
        QCOMPARE(v.m_Scale, 401.0f / 400.0f);
        // 2000 * 1.0025 truncates to 2005 pixels on each side.
        QCOMPARE(v.m_totalDev, QSize(int(2000 * (401.0f / 400.0f)), int(2000 * (401.0f / 400.0f))));
        const QPoint c = v.LogicalToDevice(QPoint(1000, 1000));
        QVERIFY((c - QPoint(v.Client().width() / 2, v.Client().height() / 2)).manhattanLength() <= 2);
    }

    void smallOrFlatRectangles()
    {
        CTestZoomView v(QSize(400, 300));
        const float fitted = v.m_Scale;
        // 40 logical units are 6 pixels: a zoom in by 1.25 on the centre.
        v.ZoomToRect({900, 900, 940, 940});
        QCOMPARE(v.m_Scale, fitted * 1.25f);
        // Flat, but 400 units across: the width decides.
        CTestZoomView w(QSize(400, 300));
        // A rectangle of zero height must not give a zero or infinite scale; only its width is
        // used.
        w.ZoomToRect({800, 1000, 1200, 1000});
        QCOMPARE(w.m_Scale, 401.0f / 400.0f);
    }

    void zoomToolClicksAndDrags()
    {
        CTestZoomView v(QSize(400, 300));
        const float fitted = v.m_Scale;
        // With tool 1, a left click zooms in and a left drag zooms to the dragged rectangle.
        v.SetZoomTool(1);
        // A click without dragging: in by 1.25 on the point.
        Click(v, Qt::LeftButton, QPoint(200, 150));
        QCOMPARE(v.m_Scale, fitted * 1.25f);
        QCOMPARE(v.m_Dragging, 0);

        CTestZoomView w(QSize(400, 300));
        w.SetZoomTool(1);
        // The press starts a drag; the move to (290, 240) spans 180 x 180 pixels, and the
        // rectangle's right edge follows the cursor in logical units.
        QTest::mousePress(w.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 60));
        QCOMPARE(w.m_Dragging, 1);
        Move(w, QPoint(290, 240));
        QCOMPARE(w.m_ZoomRect.right, w.DeviceToLogical(QPoint(290, 240)).x());
        QTest::mouseRelease(w.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(290, 240));
        QCOMPARE(w.m_Dragging, 0);
        // The tool stays on after a drag zoom, so further drags can follow.
        QVERIFY(w.m_Scale > fitted * 1.5f);
        QCOMPARE(w.m_ZoomTool, 1);
    }

    void rightClickCancelsTheDragThenTurnsTheToolOff()
    {
        CTestZoomView v(QSize(400, 300));
        const float fitted = v.m_Scale;
        v.SetZoomTool(1);
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 60));
        Move(v, QPoint(290, 240));
        // A right press during a drag cancels the drag but leaves the tool on; the later left
        // release then leaves the scale at the fit.
        QTest::mousePress(v.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(290, 240));
        QCOMPARE(v.m_Dragging, 0);
        QCOMPARE(v.m_ZoomTool, 1);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(290, 240));
        QCOMPARE(v.m_Scale, fitted);
        QTest::mouseRelease(v.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(290, 240));
        // A right press with no drag in progress turns the tool off and puts back the arrow
        // cursor.
        QTest::mousePress(v.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(290, 240));
        QCOMPARE(v.m_ZoomTool, 0);
        QCOMPARE(v.viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void zoomOutToolDividesOnEachClick()
    {
        CTestZoomView v(QSize(400, 300));
        const float fitted = v.m_Scale;
        // Tool 2 zooms out, shows a bitmap cursor, and divides the scale by 1.25 on each click.
        v.SetZoomTool(2);
        QCOMPARE(v.viewport()->cursor().shape(), Qt::BitmapCursor);
        Click(v, Qt::LeftButton, QPoint(200, 150));
        Click(v, Qt::LeftButton, QPoint(200, 150));
        QCOMPARE(v.m_Scale, fitted / 1.25f / 1.25f);
    }

    void zoomCursorIsACrossWithItsHotSpotAtTheCorner()
    {
        const QCursor c = CZoomView::MakeZoomCursor();
        // The hot spot is the top-left corner, not the middle of the cross.
        QCOMPARE(c.hotSpot(), QPoint(0, 0));
        const QImage bits = c.bitmap().toImage();
        const QImage mask = c.mask().toImage();
        QCOMPARE(bits.size(), QSize(32, 32));
        // Mask pixels on the cross's arms differ from the corner pixel, while (15, 0), just above
        // the upright arm, matches it.
        QVERIFY(mask.pixelIndex(15, 1) != mask.pixelIndex(0, 0));
        QVERIFY(mask.pixelIndex(30, 14) != mask.pixelIndex(0, 0));
        QCOMPARE(mask.pixelIndex(15, 0), mask.pixelIndex(0, 0));
    }

    void printedPagePlacesTheDrawingAtItsAspect()
    {
        CTestZoomView v(QSize(400, 300));
        // The 500-pixel short side sets the scale to 500 / 2000 = 0.25; the leftover goes across
        // (ox) on the wide page and down (oy) on the tall one.
        const CPlanMapping wide = v.PrintMapping(QSize(1000, 500));
        QCOMPARE(wide.sx, 0.25);
        QCOMPARE(wide.ox, 500.0);
        QCOMPARE(wide.oy, 0.0);
        const CPlanMapping tall = v.PrintMapping(QSize(500, 1000));
        QCOMPARE(tall.sy, 0.25);
        QCOMPARE(tall.oy, 500.0);
    }
};

int main(int argc, char** argv)
{
    // Widgets need a QApplication before any view is built.
    QApplication app(argc, argv);
    PlanZoomTest test;
    // qExec runs each private slot in turn, calling a slot's _data function first to supply its
    // rows.
    return QTest::qExec(&test, argc, argv);
}

#include "CZelkaEditor2DViewZoomTest.moc"
