#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CGltfModelEdit;
class CM3d;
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
        std::uint16_t size = 0, sizeHi = 0;              // before
        bool sizeFollows = false;                        // the size words held the body's byte size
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
    // Blocks added and removed, per model.
    std::vector<std::unique_ptr<CGltfModelEdit>> models;

    // The edit of model's make-up, made when first asked for.
    CGltfModelEdit& EditOf(CM3d& model);
    // The body size a sub-object's size words hold when they follow the
    // rule: its header, vertex and polygon records.
    static std::uint32_t BodySize(const CM3dSubObject& sub);
    // The model's length in bytes as written.
    static std::size_t ModelBytes(const CM3d& model);

    // Takes the values before from the objects; called once, before Apply.
    void TakeBefore();
    void Apply();
    void Revert();

private:
    // A model's header word at offset 28, which follows its length where
    // it held it.
    struct LengthWord {
        CM3d* model;
        bool follows;
        std::int32_t before;
    };

    bool m_Applied = false;
    std::vector<LengthWord> m_LengthWords;
};
