/*
 * Scores one candidate point for a pick by projecting it to window pixels and keeping it, with its
 * offset, when it lies nearer the click than every earlier candidate.
 */
#include "CPicker.h"

#include "CVertex.h"

#include <cmath>

bool CPicker::Test(CVertex* point, double ox, double oy, double oz)
{
    if (!point)
        return false;
    double wx = 0, wy = 0, wz = 0;
    if (!m_Camera.Project(ox + point->m_X, oy + point->m_Y, oz + point->m_Z, wx, wy, wz))
        return false;
    if (!std::isfinite(wx) || !std::isfinite(wy) || !(wz >= 0.0 && wz <= 1.0))
        return false;
    const double sx = std::trunc(wx);
    // The projected y counts up from the bottom while the click counts down from the top, so it is
    // flipped against the client height.
    const double sy = m_Camera.Height() - std::trunc(wy);
    const double d = std::sqrt((sx - m_X) * (sx - m_X) + (sy - m_Y) * (sy - m_Y));
    if (d < m_Best) {
        m_Best = d;
        m_Selected = point;
        m_OX = ox;
        m_OY = oy;
        m_OZ = oz;
        return true;
    }
    return false;
}
