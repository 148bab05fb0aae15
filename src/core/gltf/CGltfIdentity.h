#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CM3dSubObject;
class CVector;

// What the glTF export writes so that the import can find every piece of the
// track again after a round trip through Blender, and the rules both follow.
//
// Vertices: TEXCOORD_1 = (the vertex's record index in its sub-object, the
// key of the sub-object), both integers (Blender keeps integers below 2^24
// exactly). Keys 0 and 1 are never given out: Blender writes (0, 1) for
// corners without U/V, and a vertex made there is new. The physical mesh's
// points have key 2, sub-objects 3 + their number in the file (models in
// order, each model's sub-objects in order).
//
// Nodes and meshes: extras {"zelka": {...}} naming the model, block and
// sub-object, or the keep file's piece, with what the export found there: a
// placement's block position ("at"), a sub-object's and a keep piece's
// digest ("digest", SubObjectDigest and PointsDigest). The scene: extras with the format
// version and a digest of each source file.
//
// Lines of the keep file: Blender merges points at one position and drops
// repeated segments; 3.x sorts the vertices of a mesh by position when it
// merges, 4.x and 5.x give a mesh of edges only another order still (a
// vertex attribute that could carry ids is kept by 4.x and later only). A
// line is therefore written as its distinct positions, sorted, and the
// distinct segments between them; the import finds each vertex by its
// exported position, the moved ones by their neighbours along the segments
// (CGltfLineMatch).
class CGltfIdentity {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kExtrasKey = "zelka";
    static constexpr int kPhysicalKey = 2;
    static constexpr int kFirstSubObjectKey = 3;
    // Ids must stay below 2^24 to come back exactly.
    static constexpr int kMaxIdValue = (1 << 24) - 1;

    static int SubObjectKey(int ordinal) { return kFirstSubObjectKey + ordinal; }

    // "fnv1a64:<16 hex digits>:<size>" of the bytes.
    static std::string Digest(const std::uint8_t* data, std::size_t size);
    static std::string Digest(const std::vector<std::uint8_t>& data) { return Digest(data.data(), data.size()); }

    // What the export writes of an object, for a later import to tell
    // whether the object changed on the track since: a sub-object's
    // vertices (position and U/V) and polygons' corners; the points of a
    // keep file's piece (a list of CVertex).
    static std::string SubObjectDigest(const CM3dSubObject& sub);
    static std::string PointsDigest(const CVector& points);

    // A name as Blender gives it back without the ".001" Blender appends to
    // a name already taken.
    static std::string WithoutBlenderSuffix(const std::string& name);

    using Point = std::array<float, 3>;
    // A line as written: distinct positions sorted by (x, y, z), and the
    // distinct segments between them (no segment from a position to itself);
    // pointVertex gives each point's vertex, -1 for a point no segment uses.
    struct LineLayout {
        std::vector<Point> vertices;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
        std::vector<int> pointVertex;
    };
    // points: the line's points; segments: pairs of point indices (in
    // range).
    static LineLayout LayOutLine(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& segments);
    // The segments of a line through points 0..count-1 in order.
    static std::vector<std::pair<int, int>> StripSegments(int count);
};
