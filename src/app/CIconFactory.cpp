/*
 * Paints every command, tree and window icon in code with QPainter instead of loading image files.
 * DrawCommand and DrawTree pick a picture by command id or tree index, built from small shape
 * helpers in 16x15 logical pixels. The public functions keep the results in function-local hashes,
 * so each command or tree icon is painted once per process. Command icons hold a 1x and a 2x
 * pixmap, tree icons hold a single 1x pixmap, and the application icon is painted anew on every
 * call.
 */
#include "CIconFactory.h"

#include "CCommandIds.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A transparent picture of w x h logical pixels at the device pixel ratio
// dpr: the painter draws in logical pixels and every line lands on whole
// device pixels, so the picture stays crisp at 2x.
QPixmap Blank(int w = 16, int h = 15, int dpr = 1)
{
    // The physical size is scaled by the ratio. For example, 16x15 at dpr 2 gives 32x30 device
    // pixels, while painter coordinates still run over 16x15.
    QPixmap pm(w * dpr, h * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap's content is undefined, so it is cleared to transparent before drawing.
    pm.fill(Qt::transparent);
    return pm;
}

// Draws text bold and centred in r, with the size px given in logical pixels so it scales with the
// pixmap's ratio.
void Text(QPainter& p, const QRect& r, const QString& text, const QColor& colour, int px = 8)
{
    QFont f("Sans");
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// A white page with a dark outline. With the non-antialiased 1-pixel pen, the outline covers w+1
// by h+1 pixels; for example, Page(p, 3, 1, 9, 12) spans x 3 to 12 and y 1 to 13.
void Page(QPainter& p, int x, int y, int w, int h)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
}

// A folder body with a small tab on top at its left.
void Folder(QPainter& p)
{
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
}

// A body in colour c with a white window near the top and a dark one near the bottom.
void Floppy(QPainter& p, const QColor& c)
{
    p.setPen(QColor(30, 30, 30));
    p.setBrush(c);
    p.drawRect(1, 1, 13, 12);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 4);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(4, 8, 7, 5);
}

// An unfilled rounded outline with a 2-pixel pen. The open-track icon passes a smaller rectangle
// to place it over the folder.
void Loop(QPainter& p, const QColor& c, int x = 2, int y = 3, int w = 11, int h = 8)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 2));
    p.drawRoundedRect(x, y, w, h, 3, 3);
}

// An open polyline with the pen's default square caps.
void Line(QPainter& p, const QColor& c, const QVector<QPointF>& pts, double width = 2)
{
    p.setPen(QPen(c, width));
    p.drawPolyline(pts.data(), pts.size());
}

// A magnifier: lens and handle, and what it does: +, - or a frame.
void Magnifier(QPainter& p, int id)
{
    // Antialiasing is on only for the round lens and handle. It is switched off before the 1-pixel
    // marks so they sit on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(QColor(90, 60, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.3, 10.3), QPointF(14.5, 14));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    // The bar from x 4 to 9 on row 6 is a minus for both zooms; zoom in adds the vertical bar at x
    // 6, rows 4 to 9, which crosses it at (6, 6) to make a plus.
    if (id == ID_ZOOM_IN || id == ID_ZOOM_OUT)
        p.drawRect(QRectF(4, 6, 5, 1));
    if (id == ID_ZOOM_IN)
        p.drawRect(QRectF(6, 4, 1, 5));
    if (id == ID_ZOOM_RESET || id == ID_FIT_TRACK) {
        // The corners of a frame: the whole drawing (or track) in the lens.
        p.setPen(QPen(id == ID_FIT_TRACK ? QColor(200, 30, 30) : QColor(0, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        // Four L-shaped corners around the lens centre, each two pixels long per side.
        p.drawPolyline(QPolygon({QPoint(4, 6), QPoint(4, 4), QPoint(6, 4)}));
        p.drawPolyline(QPolygon({QPoint(7, 4), QPoint(9, 4), QPoint(9, 6)}));
        p.drawPolyline(QPolygon({QPoint(9, 7), QPoint(9, 9), QPoint(7, 9)}));
        p.drawPolyline(QPolygon({QPoint(6, 9), QPoint(4, 9), QPoint(4, 7)}));
    }
}

// A plan tool: the points and line it edits, drawn in the colour the plan
// draws them, with a small arrow pointer that says "edit".
void PlanTool(QPainter& p, int id)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // Each point becomes a 3x3 square centred on it, with a thin dark outline.
    auto dots = [&p](const QColor& c, std::initializer_list<QPointF> pts) {
        p.setPen(QPen(QColor(40, 40, 40), 0.8));
        p.setBrush(c);
        for (QPointF q : pts)
            p.drawRect(QRectF(q.x() - 1.5, q.y() - 1.5, 3, 3));
    };
    // Each curve is drawn twice: first 1.2 wider in dark grey, then in its colour, which leaves a
    // rim of about 0.6 on each side.
    auto curve = [&p](const QColor& c, std::initializer_list<QPointF> pts, double width = 2) {
        // The light plan colours get a dark rim so they read on a light bar.
        const QVector<QPointF> v(pts);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(60, 60, 60), width + 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(v.data(), v.size());
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(v.data(), v.size());
    };
    // Any other id draws nothing here; DrawCommand calls this only for the seven plan tool ids.
    switch (id) {
    case ID_2D_TOOL_0: {
        // Physical points: a patch of the height map's triangles and their
        // corners.
        p.setPen(QPen(QColor(150, 110, 40), 1));
        p.setBrush(QColor(200, 170, 90));
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(8, 3), QPointF(10, 12)}));
        p.setBrush(QColor(120, 180, 90));
        p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(14, 5), QPointF(10, 12)}));
        dots(QColor(220, 30, 30), {QPointF(2, 12), QPointF(8, 3), QPointF(10, 12), QPointF(14, 5)});
        break;
    }
    case ID_2D_TOOL_1:
        // Road edges: the two blue edges of the road.
        curve(QColor(0, 0, 255), {QPointF(2, 14), QPointF(4, 7), QPointF(3, 1)}, 1.5);
        curve(QColor(0, 0, 255), {QPointF(12, 14), QPointF(14, 7), QPointF(13, 1)}, 1.5);
        dots(QColor(0, 0, 255), {QPointF(4, 7), QPointF(14, 7)});
        break;
    case ID_2D_TOOL_2:
        // Not supported: a grey line, crossed out.
        curve(QColor(170, 170, 170), {QPointF(3, 13), QPointF(8, 7), QPointF(5, 2)}, 1.5);
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    // Tools 3 to 5 share the same pattern of one curve plus its middle point. Tools 4 and 5 use
    // identical points and differ only in colour.
    case ID_2D_TOOL_3:
        curve(QColor(0, 255, 255), {QPointF(3, 14), QPointF(10, 8), QPointF(6, 1)});
        dots(QColor(0, 255, 255), {QPointF(10, 8)});
        break;
    case ID_2D_TOOL_4:
        curve(QColor(255, 0, 255), {QPointF(3, 14), QPointF(12, 8), QPointF(7, 1)});
        dots(QColor(255, 0, 255), {QPointF(12, 8)});
        break;
    case ID_2D_TOOL_5:
        curve(QColor(255, 255, 0), {QPointF(3, 14), QPointF(12, 8), QPointF(7, 1)});
        dots(QColor(255, 255, 0), {QPointF(12, 8)});
        break;
    case ID_2D_TOOL_6:
        // The boundary: green points and the walls between them.
        p.setPen(QPen(QColor(0, 160, 0), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(2, 3), QPointF(13, 2), QPointF(14, 13)}));
        dots(QColor(0, 255, 0), {QPointF(2, 13), QPointF(2, 3), QPointF(13, 2), QPointF(14, 13)});
        break;
    default:
        break;
    }
}

QPixmap DrawCommand(int id, int dpr)
{
    // Every command icon is 16x15 logical pixels at the requested ratio.
    QPixmap pm = Blank(16, 15, dpr);
    QPainter p(&pm);
    // Antialiasing starts off so outlines land on whole pixels; the cases with curves turn it on
    // themselves.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (id) {
    case ID_FILE_NEW:
        Page(p, 3, 1, 9, 12);
        break;
    case ID_FILE_OPEN:
        Folder(p);
        break;
    case ID_FILE_SAVE:
        Floppy(p, QColor(60, 90, 200));
        break;
    case ID_OPEN_TRACK:
        Folder(p);
        Loop(p, QColor(40, 40, 40), 4, 6, 8, 5);
        break;
    case ID_SAVE_TRACK:
        Floppy(p, QColor(200, 60, 60));
        break;
    case ID_EDIT_CUT:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawLine(4, 1, 10, 9);
        p.drawLine(11, 1, 5, 9);
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    case ID_EDIT_COPY:
        Page(p, 1, 1, 8, 9);
        Page(p, 6, 4, 8, 10);
        break;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
        // A curved arrow: to the left for undo, to the right for redo.
        const bool undo = id == ID_EDIT_UNDO;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(30, 80, 160), 2));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree. Undo starts at 0 and sweeps +180 degrees,
        // going counter-clockwise over the top from right to left. Redo starts at 180 and sweeps
        // -180 degrees, going clockwise from left to right. Either way, the head below is drawn at
        // the arc's end.
        p.drawArc(QRect(3, 4, 10, 9), undo ? 0 : 180 * 16, undo ? 180 * 16 : -180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 80, 160));
        if (undo) {
            const QPointF head[3] = {QPointF(0, 8), QPointF(6, 8), QPointF(3, 12)};
            p.drawPolygon(head, 3);
        } else {
            const QPointF head[3] = {QPointF(10, 8), QPointF(16, 8), QPointF(13, 12)};
            p.drawPolygon(head, 3);
        }
        break;
    }
    case ID_EDIT_PASTE:
        p.setPen(QColor(90, 60, 20));
        p.setBrush(QColor(200, 150, 80));
        p.drawRect(1, 2, 10, 12);
        Page(p, 6, 5, 8, 9);
        break;
    case ID_FILE_PRINT:
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.drawRect(4, 10, 8, 4);
        break;
    case ID_APP_ABOUT:
        p.setPen(QColor(20, 60, 160));
        p.setBrush(QColor(220, 230, 255));
        p.drawEllipse(1, 0, 13, 13);
        Text(p, QRect(1, 0, 14, 14), "?", QColor(20, 60, 160), 11);
        break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_RESET:
    case ID_FIT_TRACK:
        Magnifier(p, id);
        break;
    case ID_FILL_POLYGONS:
        p.setPen(QColor(20, 90, 20));
        p.setBrush(QColor(80, 190, 80));
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(8, 1), QPoint(14, 13)}));
        break;
    case ID_SHOW_POINTS:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 0, 0));
        for (QPoint q : {QPoint(2, 11), QPoint(7, 3), QPoint(12, 9), QPoint(6, 10), QPoint(11, 2)})
            p.drawRect(q.x(), q.y(), 3, 3);
        break;
    case ID_SHOW_GRID:
        p.setPen(QColor(80, 80, 80));
        // i takes 1, 5, 9 and 13, giving four lines in each direction.
        for (int i = 1; i <= 14; i += 4) {
            p.drawLine(i, 1, i, 13);
            p.drawLine(1, i, 13, i);
        }
        break;
    case ID_DISTANCE_LEVEL1:
    case ID_DISTANCE_LEVEL2:
    case ID_DISTANCE_LEVEL3:
        // The number is the offset from the first distance id plus one, so the labels read D1 to
        // D3 only while the three ids are consecutive. The damage levels below are labelled the
        // same way.
        Text(p, QRect(0, 0, 16, 15), QString("D%1").arg(id - ID_DISTANCE_LEVEL1 + 1), QColor(20, 20, 140));
        break;
    case ID_DAMAGE_LEVEL1:
    case ID_DAMAGE_LEVEL2:
    case ID_DAMAGE_LEVEL3:
    case ID_DAMAGE_LEVEL4:
        Text(p, QRect(0, 0, 16, 15), QString("X%1").arg(id - ID_DAMAGE_LEVEL1 + 1), QColor(180, 20, 20));
        break;
    case ID_VIEW_SCENERY:
        p.setPen(QColor(30, 100, 30));
        p.setBrush(QColor(90, 170, 70));
        p.drawPolygon(QPolygon({QPoint(0, 13), QPoint(5, 4), QPoint(8, 8), QPoint(11, 2), QPoint(15, 13)}));
        break;
    case ID_VIEW_TRACK:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 90));
        p.drawPolygon(QPolygon({QPoint(1, 14), QPoint(6, 1), QPoint(10, 1), QPoint(15, 14)}));
        p.setPen(QColor(255, 255, 255));
        p.drawLine(8, 3, 8, 5);
        p.drawLine(8, 8, 8, 11);
        break;
    case ID_VIEW_OBJECTS:
        p.setPen(QColor(90, 40, 20));
        p.setBrush(QColor(220, 180, 140));
        p.drawRect(3, 7, 10, 7);
        p.setBrush(QColor(190, 50, 40));
        p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)}));
        break;
    case ID_VIEW_BARRIERS:
        p.setPen(QColor(40, 40, 40));
        for (int x = 1; x < 15; x += 4) {
            // x takes 1, 5, 9 and 13, and x % 8 == 1 holds for 1 and 9, so the blocks alternate
            // red and white.
            p.setBrush(x % 8 == 1 ? QColor(230, 30, 30) : Qt::white);
            p.drawRect(x, 5, 4, 6);
        }
        break;
    case ID_VIEW_CONES:
        p.setPen(QColor(150, 70, 0));
        p.setBrush(QColor(255, 140, 0));
        p.drawPolygon(QPolygon({QPoint(3, 13), QPoint(8, 1), QPoint(12, 13)}));
        p.setPen(Qt::white);
        p.drawLine(6, 8, 9, 8);
        break;
    case ID_VIEW_WALLS:
        p.setPen(QColor(90, 50, 30));
        p.setBrush(QColor(180, 90, 60));
        for (int y = 2; y < 14; y += 4)
            for (int x = (y / 4) % 2 ? -2 : 1; x < 15; x += 6)
                p.drawRect(x, y, 5, 3);
        break;
    case ID_VIEW_TREES:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 70, 30));
        p.drawRect(7, 10, 2, 5);
        p.setBrush(QColor(30, 140, 40));
        p.drawEllipse(3, 1, 10, 10);
        break;
    case ID_VIEW_CAMERAS:
        p.setPen(QColor(20, 20, 20));
        p.setBrush(QColor(70, 70, 70));
        p.drawRect(1, 4, 10, 7);
        p.drawPolygon(QPolygon({QPoint(11, 7), QPoint(15, 4), QPoint(15, 11)}));
        break;
    case ID_VIEW_HEIGHT_MAP:
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(230, 60, 60));
        p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(8, 13), QPoint(4, 2)}));
        p.setBrush(QColor(240, 230, 60));
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(8, 13), QPoint(12, 2)}));
        p.setBrush(QColor(60, 90, 230));
        p.drawPolygon(QPolygon({QPoint(8, 13), QPoint(12, 2), QPoint(15, 13)}));
        break;
    case ID_VIEW_TRACK_SIDES_AI:
        Line(p, QColor(0, 0, 255), {QPointF(2, 14), QPointF(4, 7), QPointF(3, 1)});
        Line(p, QColor(0, 0, 255), {QPointF(12, 14), QPointF(14, 7), QPointF(13, 1)});
        break;
    case ID_VIEW_PITLANE:
        Text(p, QRect(0, 0, 16, 15), "P", QColor(210, 0, 0), 12);
        break;
    case ID_VIEW_RACING_LINE:
        Line(p, QColor(0, 190, 190), {QPointF(2, 14), QPointF(9, 8), QPointF(5, 1)}, 2.5);
        break;
    case ID_VIEW_OVERTAKING_LINE:
        Line(p, QColor(220, 0, 220), {QPointF(4, 14), QPointF(12, 8), QPointF(8, 1)}, 2.5);
        break;
    case ID_VIEW_BACKMARKER_LINE:
        Line(p, QColor(200, 180, 0), {QPointF(6, 14), QPointF(14, 8), QPointF(11, 1)}, 2.5);
        break;
    case ID_VIEW_KEEP_WALLS:
        p.setPen(QPen(QColor(0, 150, 0), 1));
        p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(2, 2), QPoint(13, 2), QPoint(13, 13)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 100, 0));
        for (QPoint q : {QPoint(1, 12), QPoint(1, 1), QPoint(12, 1), QPoint(12, 12)})
            p.drawRect(q.x(), q.y(), 3, 3);
        break;
    case ID_VIEW_PIT_STALLS:
        p.setPen(QPen(QColor(0, 150, 200), 1));
        // Posts at x 2, 6, 10 and 14, joined by a base line.
        for (int x = 2; x < 15; x += 4)
            p.drawLine(x, 2, x, 13);
        p.drawLine(2, 13, 14, 13);
        break;
    case ID_2D_TOOL_0:
    case ID_2D_TOOL_1:
    case ID_2D_TOOL_2:
    case ID_2D_TOOL_3:
    case ID_2D_TOOL_4:
    case ID_2D_TOOL_5:
    case ID_2D_TOOL_6:
        PlanTool(p, id);
        break;
    default:
        // An id with no picture ends the painter and returns a null pixmap, which CommandIcon
        // leaves out of the icon.
        p.end();
        return QPixmap();
    }
    // The painter must end before the pixmap is returned, so no painter is still active on it.
    p.end();
    return pm;
}

QPixmap DrawTree(int index)
{
    // Tree icons are painted once at ratio 1 only.
    QPixmap pm = Blank(16, 15);
    QPainter p(&pm);
    switch (index) {
    case 0: // root: a globe of all objects
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(20, 60, 140));
        p.setBrush(QColor(120, 170, 240));
        p.drawEllipse(1, 1, 13, 13);
        p.drawLine(1, 7, 14, 7);
        p.drawEllipse(5, 1, 5, 13);
        break;
    case 1: // information
        p.setPen(QColor(20, 80, 160));
        p.setBrush(QColor(210, 225, 250));
        p.drawRect(2, 1, 11, 12);
        Text(p, QRect(2, 1, 12, 13), "i", QColor(20, 80, 160), 10);
        break;
    case 2: // file
        Page(p, 3, 1, 9, 12);
        p.setPen(QColor(120, 120, 120));
        for (int y = 4; y < 12; y += 3)
            p.drawLine(5, y, 10, y);
        break;
    case 3: // face
        p.setPen(QColor(20, 100, 20));
        p.setBrush(QColor(120, 210, 120));
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(8, 2), QPoint(14, 13)}));
        break;
    case 4: // texture
        // A 4x4 checkerboard of 3-pixel cells from (2, 1), alternating colours where x + y is odd.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.fillRect(2 + x * 3, 1 + y * 3, 3, 3, (x + y) % 2 ? QColor(200, 120, 40) : QColor(250, 220, 120));
        p.setPen(QColor(90, 60, 20));
        p.setBrush(Qt::NoBrush);
        p.drawRect(2, 1, 12, 12);
        break;
    case 5: // point
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(150, 0, 0));
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(4, 4, 7, 7);
        break;
    // Any index without its own case, including the clamped last index, falls to this plain grey
    // square.
    default: // spare
        p.setPen(QColor(100, 100, 100));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 3, 9, 9);
        break;
    }
    p.end();
    return pm;
}

} // namespace

QIcon CIconFactory::TreeIcon(int index)
{
    static QHash<int, QIcon> cache;
    // An index out of range is clamped to the last one, so every call returns a picture.
    if (index < 0 || index >= kTreeIcons)
        index = kTreeIcons - 1;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, QIcon(DrawTree(index)));
    return *it;
}

QIcon CIconFactory::CommandIcon(int id)
{
    // A separate cache keyed by command id. An id with no picture is cached too, as an empty
    // QIcon, so it is tried only once.
    static QHash<int, QIcon> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        QIcon icon;
        // One pixmap per ratio: the 2x pixmap, at 32x30 device pixels, lets QIcon serve
        // high-density screens sharply.
        for (int dpr : {1, 2}) {
            const QPixmap pm = DrawCommand(id, dpr);
            if (!pm.isNull())
                icon.addPixmap(pm);
        }
        it = cache.insert(id, icon);
    }
    return *it;
}

QIcon CIconFactory::AppIcon()
{
    // A 32x32 picture at ratio 1. It is not cached, so every call paints it again.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.setBrush(QColor(90, 170, 70));
    p.drawRoundedRect(3, 6, 26, 20, 9, 9);
    // The same rounded rectangle is drawn a second time as a light dashed line over the middle of
    // its thick dark outline.
    p.setPen(QPen(QColor(240, 240, 240), 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(3, 6, 26, 20, 9, 9);
    // A red letter centred over the whole 32x32 picture.
    Text(p, QRect(0, 0, 32, 32), "Z", QColor(200, 20, 20), 16);
    p.end();
    return QIcon(pm);
}
