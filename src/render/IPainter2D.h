#pragma once

#include <cstddef>
#include <cstdint>

// A solid pen one pixel wide.
struct CPen2D {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const CPen2D& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const CPen2D& o) const { return !(*this == o); }
};

// The plan view's drawing surface. Coordinates are logical units of the
// 2000 x 2000 plan; the surface maps them onto its device.
class IPainter2D {
public:
    virtual ~IPainter2D() = default;
    // count segments, four ints each: x1, y1, x2, y2.
    virtual void DrawLines(const CPen2D& pen, const int* coords, std::size_t count) = 0;
    // count rectangles, four ints each: left, top, right, bottom (right and
    // bottom excluded, as the window system draws them), outlined with the
    // pen and filled black when filled is set.
    virtual void DrawRects(const CPen2D& pen, bool filled, const int* coords, std::size_t count) = 0;
    // count numbers, three ints each: x, y of the text's top-left corner and
    // the number, in black with a transparent background.
    virtual void DrawNumbers(const int* items, std::size_t count) = 0;
};
