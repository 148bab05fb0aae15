#pragma once

#include "CCamera.h"

class CVertex;

// Ctrl+click picking: projects candidates one by one and keeps the one whose
// window position is nearest to the click. Only points in front of the eye,
// between the near and the far plane, take part: a point behind the eye
// projects through it onto the screen, mirrored, where it is not seen. Ties
// keep the earlier candidate; there is no maximum distance.
class CPicker {
public:
    // mx, my: the click in client pixels (origin top left); the camera holds
    // the client size and the transform the track is drawn with.
    CPicker(const CCamera& camera, int mx, int my) : m_Camera(camera), m_X(mx), m_Y(my) {}

    // Tests point placed at (point + offset); true when it became the best.
    bool Test(CVertex* point, double ox, double oy, double oz);

    double BestDistance() const { return m_Best; }
    CVertex* Selected() const { return m_Selected; }
    double OffsetX() const { return m_OX; }
    double OffsetY() const { return m_OY; }
    double OffsetZ() const { return m_OZ; }

private:
    const CCamera& m_Camera;
    int m_X, m_Y;
    double m_Best = 1000000000.0;
    CVertex* m_Selected = nullptr;
    double m_OX = 0, m_OY = 0, m_OZ = 0;
};
