/*
 * Records a 2D plan view as batches of integer primitives, each batch with one kind and one pen,
 * and replays them on a painter. Build and BuildKeep clear the batches, set the starting pen and
 * call the drawing routines, which select pens and add segments, rectangles and numbers. A new
 * primitive joins the last batch when its kind and the pen still match, so a run under one pen
 * stays one batch. For keep data a moving point can filter what is recorded, so one drawing leaves
 * out what a drag moves and another holds only that.
 */
#include "CPlanDrawing.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CKeepRenderer.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

namespace {
// A point that ends a list: y of -1.0 with a raw x of -1.
bool IsGap(const CVertex& p) { return p.m_Y == -1.0 && p.m_U == -1; }
} // namespace

// Pen per AI line position: 4 shares 0's blue, 5 and 7 are red, 8 is green, 99 is the watermark
// pen, and 1 and every unlisted position, 6 included, get cyan.
CPen2D CPlanDrawing::LinePen(int position)
{
    switch (position) {
    case 0:
    case 4:
        return CPen2D{0, 0, 255};
    case 1:
        return CPen2D{0, 255, 255};
    case 2:
        return CPen2D{255, 0, 255};
    case 3:
        return CPen2D{255, 255, 0};
    case 5:
    case 7:
        return CPen2D{255, 0, 0};
    case 8:
        return CPen2D{0, 255, 0};
    case 99:
        return WatermarkPen();
    default:
        return CPen2D{0, 255, 255};
    }
}

bool CPlanDrawing::SurfacePen(int type, CPen2D& pen)
{
    // Types 6 and 128-133 have no pen of their own in the game's tables:
    // they get one in their 3D colour.
    float rgb[3];
    if (!CKeepRenderer::SurfaceColour(type, rgb))
        return false;
    // Clamps each channel to 0 to 255 and rounds to nearest; for example 0.5 gives 127.5 + 0.5 =
    // 128.
    auto c = [](float v) { return static_cast<std::uint8_t>(v >= 1.f ? 255 : v <= 0.f ? 0 : v * 255.f + 0.5f); };
    pen = CPen2D{c(rgb[0]), c(rgb[1]), c(rgb[2])};
    return true;
}

void CPlanDrawing::Clear()
{
    m_Batches.clear();
    m_Pen = CPen2D{};
}

std::size_t CPlanDrawing::SegmentCount() const
{
    std::size_t n = 0;
    for (const Batch& b : m_Batches)
        if (b.kind == Kind::Lines)
            n += b.data.size() / 4;
    return n;
}

CPlanDrawing::Batch& CPlanDrawing::Current(Kind kind)
{
    // Opens a new batch only when the kind or the current pen differs from the last batch.
    if (m_Batches.empty() || m_Batches.back().kind != kind || m_Batches.back().pen != m_Pen)
        m_Batches.push_back(Batch{kind, m_Pen, {}});
    return m_Batches.back();
}

void CPlanDrawing::Segment(int x1, int y1, int x2, int y2)
{
    std::vector<int>& d = Current(Kind::Lines).data;
    d.insert(d.end(), {x1, y1, x2, y2});
}

void CPlanDrawing::Rect(int l, int t, int r, int b, bool filled)
{
    std::vector<int>& d = Current(filled ? Kind::FilledRects : Kind::Rects).data;
    d.insert(d.end(), {l, t, r, b});
}

void CPlanDrawing::Build(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
                         const UnknownTypeHandler& unknown, const CPen2D& startPen)
{
    Clear();
    // Starting from a given pen lets a drawing continue the pen of the one painted before it.
    m_Pen = startPen;
    // Drawn in this order (track, keep, objects), which is also the paint order.
    if (track)
        DrawModels(*track, options);
    if (keep)
        DrawKeep(*keep, options, unknown);
    if (free)
        DrawModels(*free, options);
}

void CPlanDrawing::BuildKeep(const CBfpKeep& keep, const CPlanOptions& options, unsigned parts, const CVertex* moving,
                             Moving which, const UnknownTypeHandler& unknown, const CPen2D& startPen)
{
    Clear();
    m_Pen = startPen;
    DrawKeep(keep, options, unknown, parts, moving, which);
}

void CPlanDrawing::DrawModels(const CBfp& bfp, const CPlanOptions& o)
{
    for (int m = 0; m < bfp.GetModelCount(); ++m) {
        const CM3d* model = bfp.GetModel(m);
        // In car mode no model is drawn at all.
        if (!model || !model->m_Visible || o.carMode)
            continue;
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
            const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(b);
            if (!block)
                continue;
            const int px = block->GetX(), py = block->GetY();
            if (o.showGrid)
                Rect(o.x0 + px - 2, o.y0 - py - 2, o.x0 + px + 2, o.y0 - py + 2, true);
            const double bx = o.x0 + static_cast<double>(px);
            const double by = o.y0 - static_cast<double>(py);
            for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                if (!sub || !sub->m_Visible)
                    continue;
                const int nv = sub->m_Vertices.GetCount();
                if (o.showPoints)
                    for (int i = 0; i < nv; ++i) {
                        const CVertex* v = sub->m_Vertices.At<CVertex>(i);
                        // Vertices are offsets from the block; the casts truncate toward zero.
                        const int X = static_cast<int>(bx + v->m_X), Y = static_cast<int>(by - v->m_Y);
                        Rect(X - 2, Y - 2, X + 2, Y + 2, true);
                    }
                for (int i = 0; i < sub->m_Polygons.GetCount(); ++i) {
                    const CPolygon* p = sub->m_Polygons.At<CPolygon>(i);
                    // Polygons with a corner index at or past the vertex count are skipped.
                    if (!p->m_Visible || p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
                        continue;
                    const CVertex* c[3] = {sub->m_Vertices.At<CVertex>(p->m_P1), sub->m_Vertices.At<CVertex>(p->m_P2),
                                           sub->m_Vertices.At<CVertex>(p->m_P3)};
                    int X[3], Y[3];
                    for (int k = 0; k < 3; ++k) {
                        X[k] = static_cast<int>(bx + c[k]->m_X);
                        Y[k] = static_cast<int>(by - c[k]->m_Y);
                    }
                    // Each triangle is drawn as three segments, so edges shared by two triangles
                    // are drawn twice.
                    Segment(X[0], Y[0], X[1], Y[1]);
                    Segment(X[1], Y[1], X[2], Y[2]);
                    Segment(X[2], Y[2], X[0], Y[0]);
                }
            }
        }
    }
}

void CPlanDrawing::DrawKeep(const CBfpKeep& keep, const CPlanOptions& o, const UnknownTypeHandler& unknown,
                            unsigned parts, const CVertex* moving, Moving which)
{
    auto sx = [&o](const CVertex& p) { return ScreenX(o.x0, p.m_X); };
    auto sy = [&o](const CVertex& p) { return ScreenY(o.y0, p.m_Y); };
    // Whether to record a primitive that touches the moving point or not.
    const bool filtered = moving && which != Moving::All;
    const bool only = which == Moving::Only;
    // With a moving point and Without, only primitives that do not touch it are taken; with Only,
    // only those that do; with All or no moving point, every primitive.
    auto take = [filtered, only](bool touches) { return !filtered || touches == only; };

    if (keep.m_ShowHeightMap && (parts & kHeightMap)) {
        for (int i = 0; i < keep.m_Triangles.GetCount(); ++i) {
            const CPolygon* t = keep.m_Triangles.At<CPolygon>(i);
            if (keep.m_ShowAsWatermark) {
                // The pen is chosen before the corner and moving checks below, so it also follows
                // triangles that end up skipped.
                Select(WatermarkPen());
            } else {
                CPen2D pen;
                if (SurfacePen(t->m_SurfaceType, pen))
                    Select(pen);
                else if (unknown)
                    unknown(t->m_SurfaceType);
            }
            CVertex* corners[3];
            keep.GetTriangleCorners(*t, corners);
            const CVertex* p1 = corners[0];
            const CVertex* p2 = corners[1];
            const CVertex* p3 = corners[2];
            if (!p1 || !p2 || !p3 || !take(p1 == moving || p2 == moving || p3 == moving))
                continue;
            const int X1 = sx(*p1), Y1 = sy(*p1), X2 = sx(*p2), Y2 = sy(*p2), X3 = sx(*p3), Y3 = sy(*p3);
            Segment(X1, Y1, X2, Y2);
            Segment(X2, Y2, X3, Y3);
            Segment(X3, Y3, X1, Y1);
        }
    }

    // A height-map-only build stops here.
    if (!(parts & kLinesAndWalls))
        return;

    if (keep.m_ShowAI) {
        for (int pos = 0; pos < keep.m_Lines.GetCount(); ++pos) {
            const CWall* line = keep.m_Lines.At<CWall>(pos);
            if (!line || !line->m_Visible || !CKeepRenderer::LineShown(keep, pos))
                continue;
            Select(LinePen(pos));
            const int n = line->m_Points.GetCount();
            // end is the index of the first gap point, or the count when there is none; points
            // from the gap on are not drawn.
            int end = 0;
            while (end < n && !IsGap(*line->m_Points.At<CVertex>(end)))
                ++end;
            // The numbers go after the line's segments, so the segments
            // stay one batch.
            std::vector<int> numbers;
            int lastX = 0, lastY = 0;
            const CVertex* last = nullptr;
            for (int i = 0; i < end; ++i) {
                const CVertex& p = *line->m_Points.At<CVertex>(i);
                const int X = sx(p), Y = sy(p);
                // A segment touches the moving point when either of its ends is that point.
                if (i > 0 && take(last == moving || &p == moving))
                    Segment(lastX, lastY, X, Y);
                lastX = X;
                lastY = Y;
                last = &p;
                if (keep.m_ShowNumbers && take(&p == moving)) {
                    // A short tick toward the point, with its index written 5 pixels right of and
                    // below it.
                    Segment(X + 3, Y + 3, X, Y);
                    // Three ints per number: x, y and the point's index.
                    numbers.insert(numbers.end(), {X + 5, Y + 5, i});
                }
            }
            if (!numbers.empty()) {
                // The numbers batch takes the line's pen too, so lines with the same pen can share
                // one.
                std::vector<int>& d = Current(Kind::Numbers).data;
                d.insert(d.end(), numbers.begin(), numbers.end());
            }
            for (int i = 0; i < end; ++i) {
                const CVertex& p = *line->m_Points.At<CVertex>(i);
                if (!take(&p == moving))
                    continue;
                // The 3 by 3 markers use the plan position before truncation, not the rounded
                // screen point.
                const double X = o.x0 + p.m_X, Y = o.y0 - p.m_Y;
                Rect(static_cast<int>(X - 1), static_cast<int>(Y - 1), static_cast<int>(X + 1), static_cast<int>(Y + 1),
                     true);
            }
        }
    }

    if (keep.m_ShowWalls && keep.m_Walls.GetCount() > 0) {
        // Only the first wall is drawn.
        const CWall* wall = keep.m_Walls.At<CWall>(0);
        if (wall && wall->m_Visible) {
            Select(LinePen(8));
            for (int i = 0; i < wall->m_Points.GetCount(); ++i) {
                const CVertex& p = *wall->m_Points.At<CVertex>(i);
                // Wall points stop at the first gap.
                if (IsGap(p))
                    break;
                if (!take(&p == moving))
                    continue;
                const double X = o.x0 + p.m_X, Y = o.y0 - p.m_Y;
                Rect(static_cast<int>(X - 1), static_cast<int>(Y - 1), static_cast<int>(X + 1), static_cast<int>(Y + 1),
                     true);
            }
            // Items whose ends have no point are left out.
            for (int i = 0; i < keep.m_WallItems.GetCount(); ++i) {
                CVertex* from = nullptr;
                CVertex* to = nullptr;
                // Items for which GetWallItemPoints fails are skipped before their points are
                // used.
                if (!keep.GetWallItemPoints(*keep.m_WallItems.At<CWallItem>(i), from, to) ||
                    !take(from == moving || to == moving))
                    continue;
                Segment(sx(*from), sy(*from), sx(*to), sy(*to));
            }
        }
    }
}

void CPlanDrawing::Paint(IPainter2D& painter) const
{
    for (const Batch& b : m_Batches) {
        switch (b.kind) {
        case Kind::Lines:
            painter.DrawLines(b.pen, b.data.data(), b.data.size() / 4);
            break;
        case Kind::Rects:
            painter.DrawRects(b.pen, false, b.data.data(), b.data.size() / 4);
            break;
        case Kind::FilledRects:
            painter.DrawRects(b.pen, true, b.data.data(), b.data.size() / 4);
            break;
        case Kind::Numbers:
            // Numbers are drawn without the batch's pen.
            painter.DrawNumbers(b.data.data(), b.data.size() / 3);
            break;
        }
    }
}

std::vector<int> CPlanDrawing::AllSegments() const
{
    std::vector<int> all;
    // Only line batches are taken, four ints per segment, in batch order.
    for (const Batch& b : m_Batches)
        if (b.kind == Kind::Lines)
            all.insert(all.end(), b.data.begin(), b.data.end());
    return all;
}
