#pragma once

#include "CColoredArrays.h"

#include <cstdint>
#include <functional>

class CBfpKeep;
class CWall;

// Draws a keep file in 3D: the height map by surface type, the AI, pit and
// extra lines, the stall lines, the boundary, the cameras and the podium.
// The height map, lines and boundary are built once into client vertex
// arrays and rebuilt when the data, the view flags or the fill mode change.
class CKeepRenderer {
public:
    // Called while building for each triangle whose surface type has no
    // colour (such triangles are drawn grey).
    using UnknownTypeHandler = std::function<void(int type)>;

    void Draw(const CBfpKeep& keep, bool fillPolygons, const UnknownTypeHandler& unknown = nullptr);
    void Invalidate() { m_Built = false; }

    // Colour of a surface type; false for types without one.
    static bool SurfaceColour(int type, float rgb[3]);
    // Line colour of a position of the lines or stall lines list.
    static void LineColour(int position, float rgb[3]);
    // Whether the line at position of the lines list is drawn.
    static bool LineShown(const CBfpKeep& keep, int position);

    std::size_t HeightMapTriangles() const { return m_HeightFill.Vertices() / 3; }

private:
    void Build(const CBfpKeep& keep, bool fill, const UnknownTypeHandler& unknown);
    void AddLine(const CWall& line, const float rgb[3]);
    static unsigned FlagBits(const CBfpKeep& keep);

    bool m_Built = false;
    const CBfpKeep* m_Keep = nullptr;
    std::uint64_t m_Generation = 0;
    unsigned m_Flags = 0;
    bool m_Fill = false;

    CColoredArrays m_HeightFill;   // GL_TRIANGLES
    CColoredArrays m_HeightWire;   // GL_LINES
    CColoredArrays m_LineSegments; // GL_LINES
    CColoredArrays m_LinePoints;   // GL_POINTS
    CColoredArrays m_WallPoints;   // GL_POINTS
    CColoredArrays m_WallSegments; // GL_LINES
};
