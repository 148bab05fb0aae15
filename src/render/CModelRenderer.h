#pragma once

#include "CColoredArrays.h"
#include "CDrawOptions.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CBfp;
class CM3d;
class CM3dInfo;
class CM3dSubObject;
class CTextureCache;

// Draws the models of a big file. Each sub-object's mesh is built once into
// client vertex arrays (its vertices, and corner indices grouped by texture)
// and drawn at every place a block puts it; places outside the view are
// skipped. Meshes are rebuilt when the data, the textures or the fill mode
// change; the places when the data or the car levels change.
class CModelRenderer {
public:
    // Multiplies the current matrix by the translation by minus the look
    // point (left in force for what is drawn after) and draws every visible
    // model.
    void Draw(const CBfp& bfp, const CDrawOptions& options, CTextureCache& textures);
    // Draws one model without the look-point translation.
    void DrawModel(int index, const CM3d& model, const CDrawOptions& options, CTextureCache& textures);
    void Invalidate();

    // Triangles of the visible models' places (what a filled frame draws
    // without culling), for tests and benchmarks.
    std::size_t PlacedTriangles() const;
    // The data generation the meshes were last built at.
    std::uint64_t BuiltGeneration() const { return m_Generation; }

    // The blocks that car mode draws, in drawing order: the subtree of the
    // child of block 0 at the distance level, depth first. Follows each
    // block once, so parent links that form a loop end the walk.
    static std::vector<const CM3dInfo*> CarBlocks(const CM3d& model, int distanceLevel);

private:
    struct Mesh {
        struct Batch {
            std::string name; // looked up at every frame
            std::vector<unsigned> indices;
        };
        std::vector<float> pos;      // 3 per vertex
        std::vector<float> uv;       // 2 per vertex
        std::vector<float> pointCol; // 3 per vertex, when points are shown
        std::vector<Batch> textured;
        std::vector<unsigned> plain; // filled polygons without a texture
        std::vector<unsigned> wire;  // three segments per polygon
        float colour[3] = {0, 0, 0};
        double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
        bool filledBuilt = false;
        bool wireBuilt = false;
        bool pointsBuilt = false;
        bool hasPolygons = false;
    };
    struct Place {
        const CM3dSubObject* sub;
        double x, y, z;
    };
    struct ModelPlaces {
        const CM3d* model = nullptr;
        bool built = false;
        std::vector<Place> places;
        CColoredArrays grid;
    };

    Mesh& GetMesh(const CM3dSubObject& sub, const CDrawOptions& options);
    void BuildFilled(Mesh& mesh, const CM3dSubObject& sub, const CDrawOptions& options);
    void BuildWire(Mesh& mesh, const CM3dSubObject& sub);
    void BuildPlaces(ModelPlaces& places, const CM3d& model, const CDrawOptions& options);
    void CheckKey(const CDrawOptions& options);
    bool Culled(const Mesh& mesh, const Place& place) const;
    bool LookUp(const std::string& name, const CDrawOptions& options, CTextureImage& image);

    std::uint64_t m_Generation = 0;
    std::uint64_t m_TextureRevision = 0;
    bool m_Car = false;
    int m_Distance = 0;
    int m_Damage = 0;
    std::unordered_map<const CM3dSubObject*, Mesh> m_Meshes;
    std::vector<ModelPlaces> m_Models;
    // The frame's projection times model-view, for culling.
    double m_Clip[16] = {0};
    std::unordered_map<std::string, CTextureImage> m_FrameTextures;
};
