#include "CModelRenderer.h"

#include "CBfp.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CRenderGeneration.h"
#include "CText.h"
#include "CTextureCache.h"
#include "CVertex.h"

#include <GL/gl.h>

#include <cmath>
#include <unordered_set>

std::vector<const CM3dInfo*> CModelRenderer::CarBlocks(const CM3d& model, int distanceLevel)
{
    std::vector<const CM3dInfo*> order;
    const CM3dInfo* root = model.m_Blocks.At<CM3dInfo>(0);
    if (!root || distanceLevel < 0 || distanceLevel >= root->m_Children.GetCount())
        return order;
    std::unordered_set<const CM3dInfo*> seen;
    std::vector<const CM3dInfo*> stack{root->m_Children.At<CM3dInfo>(distanceLevel)};
    while (!stack.empty()) {
        const CM3dInfo* block = stack.back();
        stack.pop_back();
        if (!block || !seen.insert(block).second)
            continue;
        order.push_back(block);
        for (int i = block->m_Children.GetCount() - 1; i >= 0; --i)
            stack.push_back(block->m_Children.At<CM3dInfo>(i));
    }
    return order;
}

void CModelRenderer::AddSubObject(ModelCache& cache, const CM3dSubObject& sub, double ox, double oy, double oz,
                                  const CDrawOptions& options, std::unordered_map<const void*, int>& batchOf,
                                  std::unordered_map<std::string, CTextureImage>& found)
{
    if (!sub.m_Visible)
        return;
    const int nv = sub.m_Vertices.GetCount();
    if (options.showPoints) {
        for (int i = 0; i < nv; ++i) {
            const CVertex* v = sub.m_Vertices.At<CVertex>(i);
            if (v->m_Selected)
                cache.points.Add(ox + v->m_X, oy + v->m_Y, oz + v->m_Z, 0.f, 0.f, 1.f);
            else
                cache.points.Add(ox + v->m_X, oy + v->m_Y, oz + v->m_Z, 1.f, 0.f, 0.f);
        }
    }
    const CPolygon* first = sub.m_Polygons.At<CPolygon>(0);
    if (!first)
        return;
    const float r = first->m_Col1[0] / 255.f, g = first->m_Col1[1] / 255.f, b = first->m_Col1[2] / 255.f;
    const CM3d* model = sub.m_Model;
    const int textureCount = model ? model->GetTextureCount() : 0;

    std::string current;
    std::string textureName;
    bool haveTexture = false;
    CTextureImage image;
    for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        if (!p->m_Visible)
            continue;
        if (p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
            continue;
        const CVertex* c[3] = {sub.m_Vertices.At<CVertex>(p->m_P1), sub.m_Vertices.At<CVertex>(p->m_P2),
                               sub.m_Vertices.At<CVertex>(p->m_P3)};
        if (!options.fillPolygons) {
            const int seq[6] = {0, 1, 1, 2, 2, 0};
            for (int k : seq)
                cache.lines.Add(ox + c[k]->m_X, oy + c[k]->m_Y, oz + c[k]->m_Z, r, g, b);
            continue;
        }
        if (p->m_Texture < textureCount) {
            std::string name = model->GetTextureName(p->m_Texture);
            if (!CText::EqualsNoCase(name, current)) {
                current = name;
                std::string key = CText::ToLower(name);
                auto it = found.find(key);
                if (it == found.end()) {
                    CTextureImage look;
                    if (!options.findTexture || !options.findTexture(name, look))
                        look = CTextureImage();
                    it = found.emplace(key, look).first;
                }
                image = it->second;
                haveTexture = image.rgba != nullptr;
                textureName = name;
            }
        }
        if (!haveTexture) {
            for (const CVertex* v : c)
                cache.triangles.Add(ox + v->m_X, oy + v->m_Y, oz + v->m_Z, r, g, b);
            continue;
        }
        auto bi = batchOf.find(image.key);
        if (bi == batchOf.end()) {
            bi = batchOf.emplace(image.key, static_cast<int>(cache.textured.size())).first;
            cache.textured.push_back(Batch{textureName, image.key, {}, {}});
        }
        Batch& batch = cache.textured[bi->second];
        for (const CVertex* v : c) {
            batch.pos.push_back(static_cast<float>(ox + v->m_X));
            batch.pos.push_back(static_cast<float>(oy + v->m_Y));
            batch.pos.push_back(static_cast<float>(oz + v->m_Z));
            batch.uv.push_back(static_cast<float>(v->m_U / 65535.0));
            batch.uv.push_back(static_cast<float>(v->m_V / 65535.0));
        }
    }
}

void CModelRenderer::Build(ModelCache& cache, const CM3d& model, const CDrawOptions& options)
{
    cache = ModelCache();
    cache.model = &model;
    cache.generation = CRenderGeneration::Current();
    cache.textureRevision = options.textureRevision;
    cache.fill = options.fillPolygons;
    cache.car = options.carMode;
    cache.distance = options.distanceLevel;
    cache.damage = options.damageLevel;
    cache.withPoints = options.showPoints;
    cache.built = true;

    std::unordered_map<const void*, int> batchOf;
    std::unordered_map<std::string, CTextureImage> found;
    auto addBlock = [&](const CM3dInfo& block, bool translate) {
        const double x = block.GetX(), y = block.GetY(), z = block.GetZ();
        cache.grid.Add(x, y, z, static_cast<float>(std::fabs(x) / 600.0), static_cast<float>(std::fabs(y) / 600.0),
                       0.f);
        for (const CM3dSubObject* sub : block.GetPlacedSubObjects()) {
            if (translate)
                AddSubObject(cache, *sub, x, y, z, options, batchOf, found);
            else
                AddSubObject(cache, *sub, 0, 0, 0, options, batchOf, found);
        }
    };
    if (options.carMode) {
        for (const CM3dInfo* block : CarBlocks(model, options.distanceLevel))
            if (block->GetValue(CM3dInfo::kDamageLevel) == options.damageLevel)
                addBlock(*block, false);
    } else {
        for (int i = 0; i < model.m_Blocks.GetCount(); ++i)
            addBlock(*model.m_Blocks.At<CM3dInfo>(i), true);
    }
}

void CModelRenderer::DrawModel(int index, const CM3d& model, const CDrawOptions& options, CTextureCache& textures)
{
    if (!model.m_Visible)
        return;
    if (static_cast<int>(m_Models.size()) <= index)
        m_Models.resize(index + 1);
    ModelCache& cache = m_Models[index];
    if (!cache.built || cache.model != &model || cache.generation != CRenderGeneration::Current() ||
        cache.textureRevision != options.textureRevision || cache.fill != options.fillPolygons ||
        cache.car != options.carMode || cache.distance != options.distanceLevel ||
        cache.damage != options.damageLevel || (options.showPoints && !cache.withPoints))
        Build(cache, model, options);

    if (options.showGrid) {
        glPointSize(5.0f);
        cache.grid.Draw(GL_POINTS);
    }
    if (options.showPoints) {
        glPointSize(3.0f);
        cache.points.Draw(GL_POINTS);
    }
    glPointSize(1.0f);
    if (!cache.textured.empty()) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (const Batch& batch : cache.textured) {
            CTextureImage image;
            if (!options.findTexture || !options.findTexture(batch.name, image) || !textures.Bind(image))
                continue;
            glVertexPointer(3, GL_FLOAT, 0, batch.pos.data());
            glTexCoordPointer(2, GL_FLOAT, 0, batch.uv.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.pos.size() / 3));
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    cache.triangles.Draw(GL_TRIANGLES);
    cache.lines.Draw(GL_LINES);
}

void CModelRenderer::Draw(const CBfp& bfp, const CDrawOptions& options, CTextureCache& textures)
{
    glTranslated(-bfp.m_LookX, -bfp.m_LookY, -bfp.m_LookZ);
    textures.Validate(options.textureRevision);
    for (int i = 0; i < bfp.GetModelCount(); ++i)
        DrawModel(i, *bfp.GetModel(i), options, textures);
    if (static_cast<int>(m_Models.size()) > bfp.GetModelCount())
        m_Models.resize(bfp.GetModelCount());
}

std::size_t CModelRenderer::CachedTriangles() const
{
    std::size_t n = 0;
    for (const ModelCache& c : m_Models) {
        if (!c.built || !c.model || !c.model->m_Visible)
            continue;
        for (const Batch& b : c.textured)
            n += b.pos.size() / 9;
        n += c.triangles.Vertices() / 3;
    }
    return n;
}
