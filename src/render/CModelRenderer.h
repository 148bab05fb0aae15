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

// Draws the models of a big file. The geometry of each model is built once
// into client vertex arrays (placed, grouped by texture) and rebuilt only when
// the data, the fill mode, the car levels or the textures change.
class CModelRenderer {
public:
    // Multiplies the current matrix by the translation by minus the look
    // point (left in force for what is drawn after) and draws every visible
    // model.
    void Draw(const CBfp& bfp, const CDrawOptions& options, CTextureCache& textures);
    // Draws one model without the look-point translation.
    void DrawModel(int index, const CM3d& model, const CDrawOptions& options, CTextureCache& textures);
    void Invalidate() { m_Models.clear(); }

    // Triangles the cached geometry of the visible models holds (for tests
    // and benchmarks).
    std::size_t CachedTriangles() const;

    struct Batch {
        // The texture is looked up by name at every frame, so the batch
        // never holds pixels that may have gone.
        std::string name;
        const void* key = nullptr;
        std::vector<float> pos;
        std::vector<float> uv;
    };
    struct ModelCache {
        // Key of what the geometry was built for.
        const CM3d* model = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t textureRevision = 0;
        bool fill = false;
        bool car = false;
        int distance = 0;
        int damage = 0;
        bool built = false;
        bool withPoints = false;

        std::vector<Batch> textured;
        CColoredArrays triangles; // filled polygons without a texture
        CColoredArrays lines;     // wire frame
        CColoredArrays points;    // "Show Points"
        CColoredArrays grid;      // "Show Grid"
    };
    const std::vector<ModelCache>& Caches() const { return m_Models; }

    // The blocks that car mode draws, in drawing order: the subtree of the
    // child of block 0 at the distance level, depth first. Follows each
    // block once, so parent links that form a loop end the walk.
    static std::vector<const CM3dInfo*> CarBlocks(const CM3d& model, int distanceLevel);

private:
    void Build(ModelCache& cache, const CM3d& model, const CDrawOptions& options);
    void AddSubObject(ModelCache& cache, const CM3dSubObject& sub, double ox, double oy, double oz,
                      const CDrawOptions& options, std::unordered_map<const void*, int>& batchOf,
                      std::unordered_map<std::string, CTextureImage>& found);

    std::vector<ModelCache> m_Models;
};
