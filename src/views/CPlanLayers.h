#pragma once

#include "CQtPainter2D.h"

#include <QImage>
#include <QSize>

#include <cstdint>

class CPlanCache;
class QPainter;

// The plan view's pictures kept between repaints, at the view's zoom,
// scroll position, size and pixel ratio:
//  - the models layer: white, the centre cross and the track's models;
//  - the frame: the models layer with the keep data and the objects file's
//    models drawn over it (during a drag, without what moves).
// A repaint draws the frame and then what a drag moves; each picture is
// drawn again only when one of the recorded parts it shows, or the
// mapping, changed. The picture is the same as drawing everything in order
// straight onto the window.
class CPlanLayers {
public:
    struct Geometry {
        CPlanMapping mapping;
        QSize size;      // in device-independent pixels
        qreal dpr = 1.0; // device pixel ratio
        int x0 = 1000, y0 = 1000;
    };
    // Draws the cross, the plan and what moves onto painter.
    void Paint(QPainter& painter, const Geometry& geometry, const CPlanCache& plan);
    // Forgets both pictures (the next repaint draws everything).
    void Invalidate();
    // Times the models layer and the frame were drawn, for tests.
    int ModelLayerDraws() const { return m_ModelDraws; }
    int FrameDraws() const { return m_FrameDraws; }

private:
    struct Key {
        bool valid = false;
        double sx = 0, sy = 0, ox = 0, oy = 0;
        QSize size;
        qreal dpr = 0;
        int x0 = 0, y0 = 0;
        std::uint64_t serials[4] = {0, 0, 0, 0};
        bool operator==(const Key& o) const
        {
            return valid == o.valid && sx == o.sx && sy == o.sy && ox == o.ox && oy == o.oy && size == o.size &&
                   dpr == o.dpr && x0 == o.x0 && y0 == o.y0 && serials[0] == o.serials[0] &&
                   serials[1] == o.serials[1] && serials[2] == o.serials[2] && serials[3] == o.serials[3];
        }
    };
    static Key MakeKey(const Geometry& g, const CPlanCache& plan, int parts);
    // Makes image the size the geometry asks for.
    static void Prepare(QImage& image, const Geometry& g);

    QImage m_Models;
    QImage m_Frame;
    Key m_ModelsKey;
    Key m_FrameKey;
    int m_ModelDraws = 0;
    int m_FrameDraws = 0;
};
