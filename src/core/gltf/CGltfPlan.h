#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CM3dInfo;
class CM3dSubObject;
class CPolygon;
class CVertex;

// The changes an import worked out, each with the value before it (taken by
// TakeBefore when the plan is complete): Apply makes them, Revert puts
// everything back as it was, Apply makes them again. Polygons removed are
// held here meanwhile, not deleted; vertices and polygons added are held
// here while they are not in their sub-object.
class CGltfPlan {
public:
    // A vertex's new position and U/V.
    struct VertexSet {
        CVertex* vertex;
        double x, y, z;
        int u, v;
        double bx = 0, by = 0, bz = 0;
        int bu = 0, bv = 0;
    };
    // Polygons removed from and vertices and polygons added to a
    // sub-object.
    struct SubChange {
        CM3dSubObject* sub;
        std::vector<int> removed; // polygon positions, ascending
        std::vector<std::unique_ptr<CPolygon>> addedPolygons;
        std::vector<std::unique_ptr<CVertex>> addedVertices;
        std::vector<std::unique_ptr<CPolygon>> removedPolygons;
        std::size_t polygonsAdded = 0, verticesAdded = 0;
        std::uint16_t vertexCount = 0, polygonCount = 0; // before
    };
    // An object info block's new position.
    struct BlockSet {
        CM3dInfo* block;
        int x, y, z;
        int bx = 0, by = 0, bz = 0;
    };
    // A keep file point's new position.
    struct PointSet {
        CVertex* point;
        double x, y, z;
        bool raw; // boundary points keep their raw values too
        double bx = 0, by = 0, bz = 0;
        std::int32_t bu = 0, bv = 0;
    };

    CGltfPlan();
    ~CGltfPlan();
    CGltfPlan(const CGltfPlan&) = delete;
    CGltfPlan& operator=(const CGltfPlan&) = delete;

    std::vector<VertexSet> vertices;
    std::vector<SubChange> subs;
    std::vector<BlockSet> blocks;
    std::vector<PointSet> points;

    // Takes the values before from the objects; called once, before Apply.
    void TakeBefore();
    void Apply();
    void Revert();

private:
    bool m_Applied = false;
};
