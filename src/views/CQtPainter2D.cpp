/*
 * Draws plan primitives, given in whole logical units, onto a QPainter. The constructor maps
 * coordinates once through lookup tables. When the painter has no transform, lines, rectangles and
 * numbers lying wholly outside the device box are skipped. Lines go out in fixed-size batches, and
 * each distinct number is laid out once as a static text and reused. The tables, font and text
 * cache belong to one painter object, so each paint that builds a new one pays for them again.
 */
#include "CQtPainter2D.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {
QColor Colour(const CPen2D& p) { return QColor(p.r, p.g, p.b); }
} // namespace

CQtPainter2D::CQtPainter2D(QPainter& painter, const CPlanMapping& mapping) : m_Painter(painter), m_Map(mapping)
{
    m_Painter.setRenderHint(QPainter::Antialiasing, false);
    m_Painter.setBrush(Qt::NoBrush);
    // Maps each logical unit from -2048 up to 4095 in advance; X and Y fall back to m_Map outside
    // that range. For example, with sx 0.5 and ox 10, logical 100 gives 100*0.5+10+0.5 = 60.5,
    // which truncates to 60.
    for (int i = 0; i < kTableSize; ++i) {
        m_TableX[i] = m_Map.X(kTableFirst + i);
        m_TableY[i] = m_Map.Y(kTableFirst + i);
    }
    const QPaintDevice* device = m_Painter.device();
    // Skipping is only done when mapped coordinates are device pixels; any world or view transform
    // would move the drawing away from the box.
    if (device && m_Painter.worldTransform().isIdentity() && !m_Painter.viewTransformEnabled()) {
        // A one-pixel line never leaves the box of its ends; two pixels
        // of margin keep rounding out of the question.
        m_Clip = true;
        m_Left = -2;
        m_Top = -2;
        m_Right = device->width() + 2;
        m_Bottom = device->height() + 2;
    }
}

void CQtPainter2D::DrawLines(const CPen2D& pen, const int* c, std::size_t count)
{
    m_Painter.setPen(QPen(Colour(pen), 0));
    int n = 0;
    for (std::size_t i = 0; i < count; ++i, c += 4) {
        const int x1 = X(c[0]), y1 = Y(c[1]), x2 = X(c[2]), y2 = Y(c[3]);
        // A segment is skipped only when both of its ends lie beyond the same edge. A segment
        // whose ends lie past different edges may still cross the box, so it is drawn.
        if (m_Clip && ((x1 < m_Left && x2 < m_Left) || (x1 > m_Right && x2 > m_Right) || (y1 < m_Top && y2 < m_Top) ||
                       (y1 > m_Bottom && y2 > m_Bottom)))
            continue;
        m_Chunk[n++] = QLine(x1, y1, x2, y2);
        // A full batch is flushed and the buffer is reused from the start, so no memory is
        // allocated per call.
        if (n == kChunk) {
            m_Painter.drawLines(m_Chunk, n);
            n = 0;
        }
    }
    // Draws the part-filled last batch; nothing is drawn when every segment was skipped.
    if (n > 0)
        m_Painter.drawLines(m_Chunk, n);
}

void CQtPainter2D::DrawRects(const CPen2D& pen, bool filled, const int* c, std::size_t count)
{
    const QColor colour = Colour(pen);
    for (std::size_t i = 0; i < count; ++i, c += 4) {
        const int l = X(c[0]), t = Y(c[1]);
        // Never less than a pixel, so every point stays visible.
        const int r = std::max(X(c[2]), l + 1), b = std::max(Y(c[3]), t + 1);
        if (m_Clip && (r < m_Left || l > m_Right || b < m_Top || t > m_Bottom))
            continue;
        // Example: l=10 and r=12 give a width of 2, so a 2-pixel block is filled in the pen's
        // colour instead of an outline.
        if (r - l <= 2 || b - t <= 2) {
            // No room inside the outline: the outline covers it.
            m_Painter.fillRect(l, t, r - l, b - t, colour);
            continue;
        }
        if (filled)
            m_Painter.fillRect(l + 1, t + 1, r - l - 2, b - t - 2, Qt::black);
        m_Painter.setPen(QPen(colour, 0));
        m_Painter.setBrush(Qt::NoBrush);
        // With a cosmetic pen, drawRect of width r-l-1 covers pixels l to r-1, so the outline is
        // exactly r-l pixels wide, matching the fill.
        m_Painter.drawRect(l, t, r - l - 1, b - t - 1);
    }
}

void CQtPainter2D::DrawNumbers(const int* items, std::size_t count)
{
    if (!m_FontReady) {
        // The fixed-pitch font is 12 logical units high, scaled with the
        // drawing like everything else.
        m_Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Example: sy 0.5 gives 12*0.5+0.5 = 6.5, which truncates to 6 pixels; the size never
        // falls below 1.
        m_Font.setPixelSize(std::max(1, static_cast<int>(12.0 * m_Map.sy + 0.5)));
        m_FontReady = true;
    }
    m_Painter.setFont(m_Font);
    m_Painter.setPen(Qt::black);
    // A number is a few characters of at most the font's size each.
    const int reach = 12 * m_Font.pixelSize() + 2;
    for (std::size_t i = 0; i < count; ++i, items += 3) {
        const int x = X(items[0]), y = Y(items[1]);
        // Text is drawn right of and below (x, y), so a number may begin up to reach pixels left
        // of or above the box and still show.
        if (m_Clip && (x > m_Right || y > m_Bottom || x < m_Left - reach || y < m_Top - reach))
            continue;
        // The cache is keyed by the number's value, so repeated numbers share one laid-out text.
        auto text = m_Texts.find(items[2]);
        if (text == m_Texts.end()) {
            text = m_Texts.insert(items[2], QStaticText(QString::number(items[2])));
            text->setTextFormat(Qt::PlainText);
            text->prepare(QTransform(), m_Font);
        }
        m_Painter.drawStaticText(QPoint(x, y), *text);
    }
}

void CQtPainter2D::Line(const CPen2D& pen, int x1, int y1, int x2, int y2)
{
    // The pen is set on every call and no clipping is done; this is meant for a few single lines
    // such as the centre cross.
    m_Painter.setPen(QPen(Colour(pen), 0));
    m_Painter.drawLine(X(x1), Y(y1), X(x2), Y(y2));
}
