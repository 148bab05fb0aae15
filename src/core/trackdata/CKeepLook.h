#pragma once

class CVertex;

// How keep data looks in the 3D view, shared by the drawing and the glTF
// export: the colours of surface types and lines (red, green, blue, 0 to 1)
// and the point that ends a line.
class CKeepLook {
public:
    // Colour of a physical triangle's surface type; false (and grey) for a
    // type without a colour of its own.
    static bool SurfaceColour(int type, float rgb[3]);
    // Colour of the line at position of the lines list (or of the stall
    // lines list).
    static void LineColour(int position, float rgb[3]);
    // A point with y -1.0 and raw x -1 ends its line: no later point of the
    // list is drawn.
    static bool IsGap(const CVertex& p);
};
