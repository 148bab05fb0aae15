/*
 * Caches the plan view in two pictures keyed by geometry and part serials. The models layer holds
 * the cross and the track part; the frame copies it and adds the later parts. Paint rebuilds the
 * models layer only when its key changes, and the frame only when its larger key does. It then
 * draws the frame and paints the moving items live each time.
 */
#include "CPlanLayers.h"

#include "CPlanCache.h"

#include <QPainter>

#include <cstring>

CPlanLayers::Key CPlanLayers::MakeKey(const Geometry& g, const CPlanCache& plan, int parts)
{
    Key k;
    k.valid = true;
    k.sx = g.mapping.sx;
    k.sy = g.mapping.sy;
    k.ox = g.mapping.ox;
    k.oy = g.mapping.oy;
    k.size = g.size;
    k.dpr = g.dpr;
    k.x0 = g.x0;
    k.y0 = g.y0;
    for (int i = 0; i < parts; ++i)
        k.serials[i] = plan.PartSerial(i);
    return k;
}

void CPlanLayers::Prepare(QImage& image, const Geometry& g)
{
    // The same memory again when the size stays: fresh pages cost more
    // than filling them.
    const QSize pixels = (QSizeF(g.size) * g.dpr).toSize();
    if (image.size() != pixels || image.format() != QImage::Format_RGB32)
        image = QImage(pixels, QImage::Format_RGB32);
    image.setDevicePixelRatio(g.dpr);
}

void CPlanLayers::Paint(QPainter& painter, const Geometry& g, const CPlanCache& plan)
{
    // The models key covers serials only up to kTrack, so a change to a later part redraws just
    // the frame.
    const Key modelsKey = MakeKey(g, plan, CPlanCache::kTrack + 1);
    const Key frameKey = MakeKey(g, plan, CPlanCache::kParts);
    if (!(m_FrameKey == frameKey)) {
        if (!(m_ModelsKey == modelsKey)) {
            Prepare(m_Models, g);
            m_Models.fill(Qt::white);
            QPainter p(&m_Models);
            CQtPainter2D out(p, g.mapping);
            out.Line(CPen2D{}, g.x0 - 1000, g.y0, g.x0 + 1000, g.y0);
            out.Line(CPen2D{}, g.x0, g.y0 - 1000, g.x0, g.y0 + 1000);
            plan.PaintPart(CPlanCache::kTrack, out);
            m_ModelsKey = modelsKey;
            ++m_ModelDraws;
        }
        Prepare(m_Frame, g);
        // A byte copy works because both pictures were prepared from the same geometry, so their
        // size and format match.
        std::memcpy(m_Frame.bits(), m_Models.constBits(), static_cast<std::size_t>(m_Models.sizeInBytes()));
        QPainter p(&m_Frame);
        CQtPainter2D out(p, g.mapping);
        for (int part = CPlanCache::kTrack + 1; part < CPlanCache::kParts; ++part)
            plan.PaintPart(part, out);
        m_FrameKey = frameKey;
        ++m_FrameDraws;
    }
    painter.drawImage(QPoint(0, 0), m_Frame);
    CQtPainter2D out(painter, g.mapping);
    plan.PaintMoving(out);
}

void CPlanLayers::Invalidate()
{
    // Default keys have valid set to false, which no made key matches.
    m_ModelsKey = Key();
    m_FrameKey = Key();
}
