#pragma once

#include "IPainter2D.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QLine>

class QPainter;

// Maps a logical point L to the device as L * extent / window + origin on
// each axis (the zoom view's mapping) and draws with a QPainter.
struct CPlanMapping {
    double sx = 1.0, sy = 1.0; // viewport extent / window extent
    double ox = 0.0, oy = 0.0; // viewport origin
    int X(double lx) const { return static_cast<int>(lx * sx + ox + (lx * sx + ox >= 0 ? 0.5 : -0.5)); }
    int Y(double ly) const { return static_cast<int>(ly * sy + oy + (ly * sy + oy >= 0 ? 0.5 : -0.5)); }
};

// Segments that lie wholly outside the painter's device are skipped; the
// others are mapped a fixed-size chunk at a time.
class CQtPainter2D : public IPainter2D {
public:
    CQtPainter2D(QPainter& painter, const CPlanMapping& mapping);

    void DrawLines(const CPen2D& pen, const int* coords, std::size_t count) override;
    void DrawRects(const CPen2D& pen, bool filled, const int* coords, std::size_t count) override;
    void DrawNumbers(const int* items, std::size_t count) override;

    // A line in logical units with a pen.
    void Line(const CPen2D& pen, int x1, int y1, int x2, int y2);

private:
    // The mapping of whole logical units, looked up for the plan's range.
    static constexpr int kTableFirst = -2048, kTableSize = 6144;
    int X(int l) const
    {
        const unsigned i = static_cast<unsigned>(l - kTableFirst);
        return i < static_cast<unsigned>(kTableSize) ? m_TableX[i] : m_Map.X(l);
    }
    int Y(int l) const
    {
        const unsigned i = static_cast<unsigned>(l - kTableFirst);
        return i < static_cast<unsigned>(kTableSize) ? m_TableY[i] : m_Map.Y(l);
    }

    QPainter& m_Painter;
    CPlanMapping m_Map;
    int m_TableX[kTableSize];
    int m_TableY[kTableSize];
    QFont m_Font;
    bool m_FontReady = false;
    // Each number laid out once per painter.
    QHash<int, QStaticText> m_Texts;
    // Device pixels that may be drawn on, with a margin; no skipping when
    // the painter is transformed.
    bool m_Clip = false;
    int m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    static constexpr int kChunk = 2048;
    QLine m_Chunk[kChunk];
};
