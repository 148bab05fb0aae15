#pragma once

#include "CGltfIdentity.h"

#include <cstdint>
#include <utility>
#include <vector>

// Finds the vertices of a line that came back from Blender among the
// vertices the export wrote. A line's vertices carry no ids, and Blender
// keeps their order in some versions only (3.x keeps it, 4.x and 5.x give
// the vertices of a mesh of edges only another order), so a vertex is found
// by what every version keeps: a point not moved has its exported position
// bit for bit, and the points moved are found from their unmoved neighbours
// along the edges. Where that leaves a part of the line open (all its points
// moved), the part is laid onto the line the way that moves its points the
// least.
class CGltfLineMatch {
public:
    using Point = CGltfIdentity::Point;
    using Segment = std::pair<std::uint32_t, std::uint32_t>;

    // vertices and segments: the line as exported (CGltfIdentity::LayOutLine
    // of the points it has now); xyz: the positions that came back, three
    // floats a vertex, as many vertices as exported; edges: pairs of indices
    // into them, each below their count. Gives, for each exported vertex,
    // the vertex that came back in its place; empty when no such
    // correspondence makes the edges the exported segments (the line was
    // joined otherwise).
    static std::vector<int> Match(const std::vector<Point>& vertices, const std::vector<Segment>& segments,
                                  const std::vector<float>& xyz, const std::vector<std::uint32_t>& edges);
};
