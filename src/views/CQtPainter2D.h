#pragma once

#include "IPainter2D.h"

#include <QFont>
#include <QLine>
#include <QVector>

class QPainter;

// Maps a logical point L to the device as L * extent / window + origin on
// each axis (the zoom view's mapping) and draws with a QPainter.
struct CPlanMapping {
    double sx = 1.0, sy = 1.0; // viewport extent / window extent
    double ox = 0.0, oy = 0.0; // viewport origin
    int X(double lx) const { return static_cast<int>(lx * sx + ox + (lx * sx + ox >= 0 ? 0.5 : -0.5)); }
    int Y(double ly) const { return static_cast<int>(ly * sy + oy + (ly * sy + oy >= 0 ? 0.5 : -0.5)); }
};

class CQtPainter2D : public IPainter2D {
public:
    CQtPainter2D(QPainter& painter, const CPlanMapping& mapping);

    void DrawLines(const CPen2D& pen, const int* coords, std::size_t count) override;
    void DrawRects(const CPen2D& pen, bool filled, const int* coords, std::size_t count) override;
    void DrawNumbers(const int* items, std::size_t count) override;

    // A line in logical units with a pen.
    void Line(const CPen2D& pen, int x1, int y1, int x2, int y2);

private:
    QPainter& m_Painter;
    CPlanMapping m_Map;
    QFont m_Font;
    bool m_FontReady = false;
    QVector<QLine> m_Lines;
};
