#pragma once

#include "CQtPainter2D.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPoint>
#include <QSize>

class QPainter;
class QRubberBand;

// A scrolling view that draws a fixed logical area at a zoom scale: the
// logical size stays, the device size of the scrollable area follows the
// scale. Zoom in on a point, out from a point, to a dragged rectangle, and
// fit the whole drawing into the window; the drawing is centred when it is
// smaller than the window, and fitted onto the page when printed.
class CZoomView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A rectangle in logical units; right and bottom may be less than left
    // and top while it is dragged.
    struct LogicalRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    explicit CZoomView(QWidget* parent = nullptr);
    ~CZoomView() override;

    // Must be called before the first paint. Sizes are in logical units; a
    // zero page or line size is worked out from the device size.
    void SetZoomSizes(QSize total, QSize page = QSize(0, 0), QSize line = QSize(0, 0));
    int ZoomToRect(LogicalRect r);
    // point null: the centre of the window.
    int ZoomInAt(const QPoint* point, float factor = 1.25f);
    int ZoomOutAt(const QPoint* point, float factor = 1.25f);
    int ZoomToFit();
    // Zooms in by factor steps times (out when steps is negative), keeping
    // the logical point under the client point device where it is: the
    // wheel's zoom.
    int ZoomAround(QPoint device, int steps, float factor = 1.25f);
    void SetZoomTool(int tool);
    void CentreOnLogical(QPoint logical);
    QPoint LogicalCentre() const;
    QPoint DeviceToLogical(QPoint device) const;
    QPoint LogicalToDevice(QPoint logical) const;

    // Fits from's aspect ratio into to: the side that is too long is cut
    // and remainder gets what was cut.
    static void FitAspect(QSize from, QSize& to, QSize& remainder);

    // The mapping for painting on screen, and for a printed page of the
    // given size in pixels.
    CPlanMapping ScreenMapping() const;
    CPlanMapping PrintMapping(QSize page) const;
    // Draws the whole drawing onto a page of that size.
    void PrintPage(QPainter& painter, QSize page);

    int m_ZoomTool = 0;
    int m_Dragging = 0;
    LogicalRect m_ZoomRect;
    QSize m_BaseDeviceSize;
    QSize m_BasePageSize;
    QSize m_BaseLineSize;
    float m_Scale = 1.0f;
    QCursor m_ZoomCursor;

    // Framework scroll state.
    bool m_Anisotropic = false;
    QSize m_totalLog;
    QSize m_totalDev;
    QSize m_pageDev;
    QSize m_lineDev;
    bool m_bCenter = true;

    QPoint ScrollPosition() const;
    // The client area's size with the scroll bars the device size calls for.
    QSize ClientSize() const;
    // The zoom cursor: a cross, its hot spot at the top-left corner.
    static QCursor MakeZoomCursor();

protected:
    // Draws the drawing with the mapping given.
    virtual void OnDraw(QPainter& painter, const CPlanMapping& mapping) = 0;

    // The zoom tool's handling of the mouse, in client pixels.
    void ZoomButtonDown(QPoint client);
    void ZoomButtonUp(QPoint client);
    void ZoomMove(QPoint client);
    void ZoomRightButtonDown();

    void RecalcScrollSizes();
    void UpdateScrollBars();
    void RefreshCursor();
    // The cursor while no zoom tool is on.
    virtual QCursor IdleCursor() const { return QCursor(Qt::ArrowCursor); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // One notch of the wheel zooms in (away from the user) or out by the
    // zoom tools' factor around the cursor.
    void wheelEvent(QWheelEvent* event) override;

    // The middle button drags the drawing.
    bool IsPanning() const { return m_Panning; }

private:
    void ApplyScale();
    void ShowZoomRect();
    QRubberBand* m_Band = nullptr;
    // Wheel turns smaller than a notch, added up.
    int m_WheelRest = 0;
    bool m_Panning = false;
    QPoint m_PanStart;
    QPoint m_PanScroll;
};
