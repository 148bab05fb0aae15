#pragma once

// The 3D view's own drawing around the data: the rotation box, the axes
// with their letters and the selected point.
class CSceneDecor {
public:
    static void DrawBox(double x0, double y0, double z0, double x1, double y1, double z1);
    static void DrawAxes();
    static void DrawSelectedPoint(double ox, double oy, double oz, double x, double y, double z);
};
