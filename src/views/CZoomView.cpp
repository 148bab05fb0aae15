/*
 * Draws a fixed logical drawing area at a zoom scale inside a scroll area. SetZoomSizes fixes the
 * logical and base sizes and must come before painting. Each zoom changes m_Scale; ApplyScale
 * turns the scale into a device size, RecalcScrollSizes derives the page and line steps, and
 * UpdateScrollBars sets the bars against ClientSize. ScreenMapping combines the device size,
 * scroll position and centring into the scale and offset that paintEvent hands to the subclass's
 * OnDraw, and the logical and device conversions use the same mapping. The middle button pans, the
 * left button runs zoom tool 1 (drag a rectangle) or 2 (zoom out at the click), the right button
 * cancels a drag or turns the tool off, and the wheel zooms about the cursor.
 */
#include "CZoomView.h"

#include <QBitmap>
#include <QDebug>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Device sizes are kept within what the scroll bars and the mapping can
// hold, however far the user zooms.
constexpr double kMaxDevice = 1 << 28;

// The result is clamped to the range 1 to 2^28. A NaN or anything below 1 fails the first test:
// base 1000 at scale 0.0005 gives 0.5 and returns 1.
int ScaledSide(int base, float scale)
{
    const double v = static_cast<double>(base) * scale;
    if (!(v >= 1.0))
        return 1;
    if (v > kMaxDevice)
        return static_cast<int>(kMaxDevice);
    return static_cast<int>(v);
}

// Rounds halves upward, so 2.5 gives 3 and -2.5 gives -2.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }
} // namespace

CZoomView::CZoomView(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_ZoomCursor = MakeZoomCursor();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::ArrowCursor);
    // The background is not filled automatically, because paintEvent fills it white itself.
    viewport()->setAutoFillBackground(false);
}

CZoomView::~CZoomView() = default;

QCursor CZoomView::MakeZoomCursor()
{
    // In the finished cursor, column 15 is a black vertical line. Row 14 is a horizontal line with
    // a white pixel every fourth column from 2, and every pixel with a zero mask bit stays clear.
    QImage bits(32, 32, QImage::Format_Mono);
    QImage mask(32, 32, QImage::Format_Mono);
    bits.fill(0);
    mask.fill(0);
    // Bit 1 with mask 1 is black, bit 0 with mask 1 white.
    for (int row = 1; row <= 30; ++row) {
        bits.setPixel(15, row, 1);
        mask.setPixel(15, row, 1);
    }
    for (int col = 2; col <= 30; ++col) {
        bits.setPixel(col, 14, (col - 2) % 4 == 0 ? 0 : 1);
        mask.setPixel(col, 14, 1);
    }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), 0, 0);
}

QSize CZoomView::ClientSize() const
{
    // Worked out at once from the device size rather than read from the
    // viewport, which follows the scroll bars only later.
    const QSize full = maximumViewportSize();
    // Before SetZoomSizes, the viewport's own size is used.
    if (!m_Anisotropic)
        return viewport()->size();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    // A bar is needed when the device side exceeds the full area, or exceeds it less the other bar
    // once that bar is needed. Example: full 500x400, bars 15, device 510x390. Across is needed,
    // so 390 > 385 makes down needed as well, and the client is 485x385.
    bool across = m_totalDev.width() > full.width();
    bool down = m_totalDev.height() > full.height();
    if (across && !down)
        down = m_totalDev.height() > full.height() - barHeight;
    if (down && !across)
        across = m_totalDev.width() > full.width() - barWidth;
    return QSize(full.width() - (down ? barWidth : 0), full.height() - (across ? barHeight : 0));
}

QPoint CZoomView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CZoomView::SetZoomSizes(QSize total, QSize page, QSize line)
{
    m_Anisotropic = true;
    m_totalLog = QSize(std::max(1, total.width()), std::max(1, total.height()));
    m_totalDev = m_totalLog;
    m_BaseDeviceSize = m_totalLog;
    m_BasePageSize = page;
    m_BaseLineSize = line;
    RecalcScrollSizes();
}

void CZoomView::RecalcScrollSizes()
{
    // Negative page and line heights are taken by their size.
    m_pageDev = QSize(m_BasePageSize.width(), std::abs(m_BasePageSize.height()));
    m_lineDev = QSize(m_BaseLineSize.width(), std::abs(m_BaseLineSize.height()));
    // A zero size defaults to a tenth of the device size for the page and a tenth of the page for
    // the line: device 2000 gives 200 and 20. These defaults follow the zoom, while sizes given
    // explicitly stay fixed in device pixels.
    if (m_pageDev.width() == 0)
        m_pageDev.setWidth(m_totalDev.width() / 10);
    if (m_pageDev.height() == 0)
        m_pageDev.setHeight(m_totalDev.height() / 10);
    if (m_lineDev.width() == 0)
        m_lineDev.setWidth(m_pageDev.width() / 10);
    if (m_lineDev.height() == 0)
        m_lineDev.setHeight(m_pageDev.height() / 10);
    UpdateScrollBars();
    viewport()->update();
}

void CZoomView::UpdateScrollBars()
{
    {
        const QSize client = ClientSize();
        // The range is the amount the device size exceeds the client, and 0 when the drawing fits.
        horizontalScrollBar()->setRange(0, std::max(0, m_totalDev.width() - client.width()));
        verticalScrollBar()->setRange(0, std::max(0, m_totalDev.height() - client.height()));
        // The page step is never larger than the client side and never below 1.
        horizontalScrollBar()->setPageStep(std::max(1, std::min(client.width(), m_pageDev.width())));
        verticalScrollBar()->setPageStep(std::max(1, std::min(client.height(), m_pageDev.height())));
        horizontalScrollBar()->setSingleStep(std::max(1, m_lineDev.width()));
        verticalScrollBar()->setSingleStep(std::max(1, m_lineDev.height()));
    }
}

CPlanMapping CZoomView::ScreenMapping() const
{
    CPlanMapping m;
    // Before SetZoomSizes, a default-constructed mapping is returned.
    if (!m_Anisotropic)
        return m;
    // The scale is device pixels per logical unit on each axis: logical 1000 and device 2500 give
    // 2.5.
    m.sx = static_cast<double>(m_totalDev.width()) / m_totalLog.width();
    m.sy = static_cast<double>(m_totalDev.height()) / m_totalLog.height();
    const QPoint scroll = ScrollPosition();
    m.ox = -scroll.x();
    m.oy = -scroll.y();
    const QSize client = ClientSize();
    // When the drawing is narrower or shorter than the client, the range is 0 and the offset
    // centres it instead. Client 800 and device 600 give an offset of 100.
    if (m_bCenter) {
        if (m_totalDev.width() < client.width())
            m.ox = (client.width() - m_totalDev.width()) / 2;
        if (m_totalDev.height() < client.height())
            m.oy = (client.height() - m_totalDev.height()) / 2;
    }
    return m;
}

void CZoomView::FitAspect(QSize from, QSize& to, QSize& remainder)
{
    // With a zero height, to stays as it is and remainder is zero.
    if (from.height() == 0 || to.height() == 0) {
        remainder = QSize(0, 0);
        return;
    }
    // Example: from 200x100 (a = 2) into 300x300 (b = 1). Because a > b, the height is cut to 150
    // and remainder is (0,150). The cut length is truncated.
    const float a = static_cast<float>(from.width()) / from.height();
    const float b = static_cast<float>(to.width()) / to.height();
    if (a > b) {
        const int n = static_cast<int>(to.width() / a);
        remainder = QSize(0, to.height() - n);
        to.setHeight(n);
    } else if (b > a) {
        const int n = static_cast<int>(to.height() * a);
        remainder = QSize(to.width() - n, 0);
        to.setWidth(n);
    } else {
        remainder = QSize(0, 0);
    }
}

CPlanMapping CZoomView::PrintMapping(QSize page) const
{
    CPlanMapping m;
    QSize fitted = page, remainder;
    FitAspect(m_totalLog, fitted, remainder);
    // max(1, ...) keeps a zero logical side from dividing by zero.
    m.sx = static_cast<double>(fitted.width()) / std::max(1, m_totalLog.width());
    m.sy = static_cast<double>(fitted.height()) / std::max(1, m_totalLog.height());
    m.ox = remainder.width();
    m.oy = remainder.height();
    return m;
}

void CZoomView::PrintPage(QPainter& painter, QSize page)
{
    // Nothing is printed before SetZoomSizes.
    if (!m_Anisotropic) {
        qDebug("Error: must call SetZoomSizes() before painting zoom view\n");
        return;
    }
    OnDraw(painter, PrintMapping(page));
}

QPoint CZoomView::LogicalToDevice(QPoint l) const
{
    const CPlanMapping m = ScreenMapping();
    return QPoint(m.X(l.x()), m.Y(l.y()));
}

QPoint CZoomView::DeviceToLogical(QPoint d) const
{
    const CPlanMapping m = ScreenMapping();
    // The inverse of ScreenMapping, rounded to whole logical units.
    return QPoint(Round((d.x() - m.ox) / m.sx), Round((d.y() - m.oy) / m.sy));
}

QPoint CZoomView::LogicalCentre() const
{
    const QSize client = ClientSize();
    return DeviceToLogical(QPoint(client.width() / 2, client.height() / 2));
}

void CZoomView::CentreOnLogical(QPoint logical)
{
    // Adding the scroll position gives the point's place in the whole device area, so the wanted
    // scroll value brings it to the client's centre.
    const QPoint d = LogicalToDevice(logical) + ScrollPosition();
    const QSize client = ClientSize();
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int wanted[2] = {d.x() - client.width() / 2, d.y() - client.height() / 2};
    for (int i = 0; i < 2; ++i)
        bars[i]->setValue(bars[i]->maximum() > 0 ? std::clamp(wanted[i], 0, bars[i]->maximum()) : 0);
}

void CZoomView::ApplyScale()
{
    // The size is derived from the base size, not the current size, so repeated zooms do not
    // compound rounding.
    m_totalDev = QSize(ScaledSide(m_BaseDeviceSize.width(), m_Scale), ScaledSide(m_BaseDeviceSize.height(), m_Scale));
    RecalcScrollSizes();
}

int CZoomView::ZoomToRect(LogicalRect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const QPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint d1 = LogicalToDevice(QPoint(r.left, r.top));
    const QPoint d2 = LogicalToDevice(QPoint(r.right, r.bottom));
    // A rectangle under 10 screen pixels on both sides counts as a click and zooms in by 1.25 at
    // its centre. This also covers a zero-size rectangle.
    if (std::max(std::abs(d2.x() - d1.x()), std::abs(d2.y() - d1.y())) < 10) {
        ZoomInAt(&c, 1.25f);
        return 1;
    }
    const QSize client = ClientSize();
    const float inf = std::numeric_limits<float>::infinity();
    const int lw = r.right - r.left, lh = r.bottom - r.top;
    // A zero logical side gives infinity, so the other axis decides. Example: client 800x600 and a
    // rectangle of 400x100 give 2.0025 and 6.01, and 2.0025 is used.
    const float sx = lw ? static_cast<float>(client.width() + 1) / lw : inf;
    const float sy = lh ? static_cast<float>(client.height() + 1) / lh : inf;
    m_Scale = std::min(sx, sy);
    ApplyScale();
    CentreOnLogical(c);
    return 1;
}

int CZoomView::ZoomInAt(const QPoint* point, float factor)
{
    // The point is taken before the scale changes, so the same logical point ends up centred.
    const QPoint p = point ? *point : LogicalCentre();
    m_Scale = m_Scale * factor;
    ApplyScale();
    CentreOnLogical(p);
    return 1;
}

int CZoomView::ZoomOutAt(const QPoint* point, float factor)
{
    const QPoint p = point ? *point : LogicalCentre();
    m_Scale = m_Scale / factor;
    ApplyScale();
    CentreOnLogical(p);
    return 1;
}

int CZoomView::ZoomToFit()
{
    // The full viewport area, cut to the logical aspect, becomes the device size directly, and the
    // scale is read back from its width. Because RecalcScrollSizes is not called, the page and
    // line steps keep their earlier values.
    m_totalDev = maximumViewportSize();
    QSize remainder;
    FitAspect(m_totalLog, m_totalDev, remainder);
    m_totalDev = QSize(std::max(1, m_totalDev.width()), std::max(1, m_totalDev.height()));
    m_Scale = static_cast<float>(m_totalDev.width()) / std::max(1, m_BaseDeviceSize.width());
    UpdateScrollBars();
    viewport()->update();
    return 1;
}

int CZoomView::ZoomAround(QPoint device, int steps, float factor)
{
    const CPlanMapping before = ScreenMapping();
    // The logical point under the cursor, found before the scale changes.
    const double lx = (device.x() - before.ox) / before.sx;
    const double ly = (device.y() - before.oy) / before.sy;
    // Step by step, as the zoom tools' clicks scale.
    for (int i = 0; i < std::abs(steps); ++i)
        m_Scale = steps > 0 ? m_Scale * factor : m_Scale / factor;
    ApplyScale();
    // The scroll position that puts (lx, ly) back under the cursor; the
    // bars clamp it, and a drawing smaller than the window stays centred.
    const double sx = static_cast<double>(m_totalDev.width()) / m_totalLog.width();
    const double sy = static_cast<double>(m_totalDev.height()) / m_totalLog.height();
    // Example: a cursor at x 100, a logical x of 200 and a new scale of 2.5 give a scroll value of
    // 400.
    horizontalScrollBar()->setValue(Round(lx * sx - device.x()));
    verticalScrollBar()->setValue(Round(ly * sy - device.y()));
    return 1;
}

void CZoomView::SetZoomTool(int tool)
{
    // Choosing the tool already in use changes nothing.
    if (tool == m_ZoomTool)
        return;
    m_ZoomTool = tool;
    RefreshCursor();
}

void CZoomView::RefreshCursor()
{
    // The panning cursor takes precedence over any tool cursor.
    if (m_Panning)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (m_ZoomTool == 0)
        viewport()->setCursor(IdleCursor());
    else
        viewport()->setCursor(m_ZoomCursor);
}

void CZoomView::ShowZoomRect()
{
    // The band is created on first use as a child of the viewport.
    if (!m_Band)
        m_Band = new QRubberBand(QRubberBand::Rectangle, viewport());
    const QPoint a = LogicalToDevice(QPoint(m_ZoomRect.left, m_ZoomRect.top));
    const QPoint b = LogicalToDevice(QPoint(m_ZoomRect.right, m_ZoomRect.bottom));
    // Normalised because the drag may run up or left of its start.
    m_Band->setGeometry(QRect(a, b).normalized());
    m_Band->show();
}

void CZoomView::ZoomButtonDown(QPoint client)
{
    // Only tool 1 drags a rectangle.
    if (m_ZoomTool != 1)
        return;
    m_Dragging = 1;
    const QPoint p = DeviceToLogical(client);
    m_ZoomRect = LogicalRect{p.x(), p.y(), p.x(), p.y()};
    viewport()->setCursor(Qt::CrossCursor);
}

void CZoomView::ZoomMove(QPoint client)
{
    if (!m_Dragging || m_ZoomTool != 1)
        return;
    const QPoint p = DeviceToLogical(client);
    m_ZoomRect.right = p.x();
    m_ZoomRect.bottom = p.y();
    ShowZoomRect();
}

void CZoomView::ZoomButtonUp(QPoint client)
{
    // Tool 1 zooms to the rectangle on release. Tool 2 zooms out on release, not on press.
    if (m_ZoomTool == 1) {
        if (!m_Dragging)
            return;
        m_Dragging = 0;
        viewport()->setCursor(m_ZoomCursor);
        if (m_Band)
            m_Band->hide();
        ZoomToRect(m_ZoomRect);
    } else if (m_ZoomTool == 2) {
        const QPoint p = DeviceToLogical(client);
        ZoomOutAt(&p, 1.25f);
    }
}

void CZoomView::ZoomRightButtonDown()
{
    // A right press during a drag cancels it without zooming; otherwise it turns the tool off.
    if (m_Dragging) {
        m_Dragging = 0;
        if (m_ZoomTool == 1 && m_Band)
            m_Band->hide();
        RefreshCursor();
    } else {
        SetZoomTool(0);
    }
}

void CZoomView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The background is filled before the check, so a view without sizes paints blank white.
    painter.fillRect(viewport()->rect(), Qt::white);
    if (!m_Anisotropic) {
        qDebug("Error: must call SetZoomSizes() before painting zoom view\n");
        return;
    }
    OnDraw(painter, ScreenMapping());
}

void CZoomView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars depend on the client size, so they are set again on each resize.
    UpdateScrollBars();
}

// The mapping reads the scroll position, so a scroll repaints the whole viewport.
void CZoomView::scrollContentsBy(int, int) { viewport()->update(); }

void CZoomView::mousePressEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        m_Panning = true;
        m_PanStart = p;
        m_PanScroll = ScrollPosition();
        RefreshCursor();
    } else if (event->button() == Qt::LeftButton)
        ZoomButtonDown(p);
    else if (event->button() == Qt::RightButton)
        ZoomRightButtonDown();
    event->accept();
}

void CZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() == Qt::MiddleButton && m_Panning) {
        m_Panning = false;
        RefreshCursor();
    } else if (event->button() == Qt::LeftButton)
        ZoomButtonUp(event->position().toPoint());
    event->accept();
}

void CZoomView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    if (m_Panning) {
        const QPoint moved = event->position().toPoint() - m_PanStart;
        // The new scroll is the scroll at the press minus the movement since then: a drag 30
        // pixels to the right from scroll 100 gives 70.
        horizontalScrollBar()->setValue(m_PanScroll.x() - moved.x());
        verticalScrollBar()->setValue(m_PanScroll.y() - moved.y());
    }
    // Called on every move, but it returns at once unless a tool-1 drag is in progress.
    ZoomMove(event->position().toPoint());
    event->accept();
}

void CZoomView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The wheel does nothing before SetZoomSizes or during a drag, and its turn is not stored.
    if (!m_Anisotropic || m_Dragging)
        return;
    m_WheelRest += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign: -200 gives -1 notch
    // and leaves -80.
    const int notches = m_WheelRest / 120;
    m_WheelRest -= notches * 120;
    if (notches != 0)
        ZoomAround(event->position().toPoint(), notches);
}
