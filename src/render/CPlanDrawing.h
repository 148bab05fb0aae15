#pragma once

#include "IPainter2D.h"

#include <cstdint>
#include <functional>
#include <vector>

class CBfp;
class CBfpKeep;
class CVertex;

// What the plan drawing takes from the document.
struct CPlanOptions {
    int x0 = 1000, y0 = 1000;
    bool showGrid = false;
    bool showPoints = false;
    bool carMode = false;
    bool operator==(const CPlanOptions& o) const
    {
        return x0 == o.x0 && y0 == o.y0 && showGrid == o.showGrid && showPoints == o.showPoints && carMode == o.carMode;
    }
};

// The plan (top-down) drawing of a track's models and keep data, recorded
// once as batches of segments, rectangles and numbers in drawing order and
// replayed on every repaint. Build again when the data, the flags or the
// plan origin change.
class CPlanDrawing {
public:
    // Called while building for each triangle whose surface type is unknown.
    using UnknownTypeHandler = std::function<void(int type)>;

    // Records, in this order: the track's models, the keep data, the
    // objects file's models. Any of them may be null. startPen is the pen
    // selected when the drawing starts.
    void Build(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
               const UnknownTypeHandler& unknown = nullptr, const CPen2D& startPen = CPen2D{});

    // Parts of the keep data's drawing, in drawing order.
    enum KeepPart : unsigned { kHeightMap = 1, kLinesAndWalls = 2, kAllKeep = 3 };
    // Which primitives a keep drawing takes by whether they touch the point
    // that a drag moves (a triangle, segment, mark or number at it).
    enum class Moving { All, Without, Only };
    // Records the chosen parts of the keep data alone. With a moving point
    // and Moving::Without everything that moves with it is left out; with
    // Moving::Only nothing else is recorded. The pens are chosen as in a
    // whole drawing, so the pen at the end is the same in every case.
    void BuildKeep(const CBfpKeep& keep, const CPlanOptions& options, unsigned parts, const CVertex* moving,
                   Moving which, const UnknownTypeHandler& unknown = nullptr, const CPen2D& startPen = CPen2D{});
    void Paint(IPainter2D& painter) const;
    void Clear();

    // The pen selected when the recorded drawing ends (what comes after
    // it is drawn with).
    CPen2D LastPen() const { return m_Pen; }
    // Segments recorded, for measuring.
    std::size_t SegmentCount() const;
    // Every recorded segment, in order, for measuring.
    std::vector<int> AllSegments() const;

    // 2D pens of the lines list by position, and of surface types; false
    // for a type without one.
    static CPen2D LinePen(int position);
    static CPen2D WatermarkPen() { return CPen2D{229, 229, 229}; }
    static bool SurfacePen(int type, CPen2D& pen);

    // Plan point to logical position, truncated toward zero.
    static int ScreenX(int x0, double x) { return static_cast<int>(x0 + x); }
    static int ScreenY(int y0, double y) { return static_cast<int>(y0 - y); }

private:
    enum class Kind { Lines, Rects, FilledRects, Numbers };
    struct Batch {
        Kind kind;
        CPen2D pen;
        std::vector<int> data;
    };

    Batch& Current(Kind kind);
    void Select(const CPen2D& pen) { m_Pen = pen; }
    void Segment(int x1, int y1, int x2, int y2);
    void Rect(int l, int t, int r, int b, bool filled);

    void DrawModels(const CBfp& bfp, const CPlanOptions& o);
    void DrawKeep(const CBfpKeep& keep, const CPlanOptions& o, const UnknownTypeHandler& unknown,
                  unsigned parts = kAllKeep, const CVertex* moving = nullptr, Moving which = Moving::All);

    std::vector<Batch> m_Batches;
    CPen2D m_Pen;
};
