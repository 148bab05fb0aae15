/*
 * Draws every model of a BFP with OpenGL client arrays, keeping sub-object meshes and per-model
 * placement lists between frames. Draw translates by minus the look point and validates the
 * texture cache. Through CheckKey it drops both caches when the render generation or texture
 * revision changed, and only the placements when car mode, distance or damage level changed. It
 * then stores projection times modelview in m_Clip, which Culled uses to skip off-screen
 * sub-objects. For each model, DrawModel builds placements once, builds each mesh lazily for the
 * current fill and point modes, and draws textured batches, then plain triangles or wire edges.
 */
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

#include <algorithm>
#include <cmath>
#include <unordered_set>

// Collects one distance level of a car: the root block's child at distanceLevel and all its
// descendants, depth-first in preorder. Children are pushed in reverse so the first child is
// visited first. seen skips a block reached twice, so a shared child neither repeats nor loops. A
// missing root or an out-of-range level gives an empty list.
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

// Both caches refill on the next Draw.
void CModelRenderer::Invalidate()
{
    m_Meshes.clear();
    m_Models.clear();
    m_Generation = 0;
}

void CModelRenderer::CheckKey(const CDrawOptions& options)
{
    const std::uint64_t generation = CRenderGeneration::Current();
    // Meshes hold texture batches and selection colours, so either change drops both caches.
    if (generation != m_Generation || options.textureRevision != m_TextureRevision) {
        m_Meshes.clear();
        m_Models.clear();
    }
    // These only change which blocks are placed, so the meshes stay valid.
    if (options.carMode != m_Car || options.distanceLevel != m_Distance || options.damageLevel != m_Damage)
        m_Models.clear();
    m_Generation = generation;
    m_TextureRevision = options.textureRevision;
    m_Car = options.carMode;
    m_Distance = options.distanceLevel;
    m_Damage = options.damageLevel;
}

// Results, including failures, are kept per lowercase name until Draw clears m_FrameTextures, so
// findTexture is asked once per name per frame. A failed lookup is stored as an empty image and
// returns false.
bool CModelRenderer::LookUp(const std::string& name, const CDrawOptions& options, CTextureImage& image)
{
    std::string key = CText::ToLower(name);
    auto it = m_FrameTextures.find(key);
    if (it == m_FrameTextures.end()) {
        CTextureImage found;
        if (!options.findTexture || !options.findTexture(name, found))
            found = CTextureImage();
        it = m_FrameTextures.emplace(key, found).first;
    }
    image = it->second;
    return image.rgba != nullptr;
}

CModelRenderer::Mesh& CModelRenderer::GetMesh(const CM3dSubObject& sub, const CDrawOptions& options)
{
    // operator[] creates an empty mesh on first use; an empty pos means its geometry is not built
    // yet.
    Mesh& mesh = m_Meshes[&sub];
    if (mesh.pos.empty() && sub.m_Vertices.GetCount() > 0) {
        const int nv = sub.m_Vertices.GetCount();
        mesh.pos.reserve(static_cast<std::size_t>(nv) * 3);
        mesh.uv.reserve(static_cast<std::size_t>(nv) * 2);
        for (int i = 0; i < nv; ++i) {
            const CVertex* v = sub.m_Vertices.At<CVertex>(i);
            mesh.pos.push_back(static_cast<float>(v->m_X));
            mesh.pos.push_back(static_cast<float>(v->m_Y));
            mesh.pos.push_back(static_cast<float>(v->m_Z));
            // Texture coordinates are fixed point with 65535 as 1.0.
            mesh.uv.push_back(static_cast<float>(v->m_U / 65535.0));
            mesh.uv.push_back(static_cast<float>(v->m_V / 65535.0));
            const double c[3] = {v->m_X, v->m_Y, v->m_Z};
            for (int k = 0; k < 3; ++k) {
                // The bounding box for culling, seeded from vertex 0.
                if (i == 0 || c[k] < mesh.min[k])
                    mesh.min[k] = c[k];
                if (i == 0 || c[k] > mesh.max[k])
                    mesh.max[k] = c[k];
            }
        }
        // The first polygon's m_Col1 colours the whole mesh; without polygons, hasPolygons stays
        // false and only points can be drawn.
        if (const CPolygon* first = sub.m_Polygons.At<CPolygon>(0)) {
            mesh.hasPolygons = true;
            for (int k = 0; k < 3; ++k)
                mesh.colour[k] = first->m_Col1[k] / 255.f;
        }
    }
    // Filled and wire index lists are built separately on first need, so switching fill mode never
    // rebuilds the other list.
    if (options.fillPolygons && !mesh.filledBuilt)
        BuildFilled(mesh, sub, options);
    if (!options.fillPolygons && !mesh.wireBuilt)
        BuildWire(mesh, sub);
    // Point colours are taken once: selected vertices blue, others red. A later selection change
    // shows only after the caches are dropped.
    if (options.showPoints && !mesh.pointsBuilt) {
        const int nv = sub.m_Vertices.GetCount();
        mesh.pointCol.reserve(static_cast<std::size_t>(nv) * 3);
        for (int i = 0; i < nv; ++i) {
            const bool selected = sub.m_Vertices.At<CVertex>(i)->m_Selected;
            mesh.pointCol.push_back(selected ? 0.f : 1.f);
            mesh.pointCol.push_back(0.f);
            mesh.pointCol.push_back(selected ? 1.f : 0.f);
        }
        mesh.pointsBuilt = true;
    }
    return mesh;
}

void CModelRenderer::BuildFilled(Mesh& mesh, const CM3dSubObject& sub, const CDrawOptions& options)
{
    // Sorts each visible polygon with in-range vertex indices into one index list per texture
    // name, or into the plain list. current holds the previous texture name, so consecutive
    // polygons with the same texture skip the lookup; names that differ only in case share one
    // batch.
    mesh.filledBuilt = true;
    const unsigned nv = static_cast<unsigned>(sub.m_Vertices.GetCount());
    const CM3d* model = sub.m_Model;
    const int textureCount = model ? model->GetTextureCount() : 0;
    std::string current;
    int batch = -1; // -1: no texture
    for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        if (!p->m_Visible || p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
            continue;
        if (p->m_Texture < textureCount) {
            std::string name = model->GetTextureName(p->m_Texture);
            if (!CText::EqualsNoCase(name, current)) {
                current = name;
                CTextureImage image;
                batch = -1;
                // A texture that cannot be found sends its polygons to the plain list, drawn in
                // the mesh colour.
                if (LookUp(name, options, image)) {
                    // Searching the existing batches keeps one batch per texture even when its
                    // polygons are not consecutive.
                    for (std::size_t b = 0; b < mesh.textured.size(); ++b)
                        if (CText::EqualsNoCase(mesh.textured[b].name, name))
                            batch = static_cast<int>(b);
                    if (batch < 0) {
                        batch = static_cast<int>(mesh.textured.size());
                        mesh.textured.push_back(Mesh::Batch{name, {}});
                    }
                }
            }
        }
        // Three indices per polygon for GL_TRIANGLES.
        std::vector<unsigned>& into = batch < 0 ? mesh.plain : mesh.textured[batch].indices;
        into.push_back(p->m_P1);
        into.push_back(p->m_P2);
        into.push_back(p->m_P3);
    }
}

void CModelRenderer::BuildWire(Mesh& mesh, const CM3dSubObject& sub)
{
    // Each polygon is three segments; an edge that two polygons share is
    // drawn once (the picture is the same, the lines half as many).
    mesh.wireBuilt = true;
    const unsigned nv = static_cast<unsigned>(sub.m_Vertices.GetCount());
    std::vector<std::uint64_t> edges;
    edges.reserve(static_cast<std::size_t>(sub.m_Polygons.GetCount()) * 3);
    auto add = [&edges](unsigned a, unsigned b) {
        if (a > b)
            std::swap(a, b);
        // Putting the smaller index first makes both directions one key: edges 7-3 and 3-7 both
        // become 3 << 32 | 7.
        edges.push_back((static_cast<std::uint64_t>(a) << 32) | b);
    };
    for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        if (!p->m_Visible || p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
            continue;
        add(p->m_P1, p->m_P2);
        add(p->m_P2, p->m_P3);
        add(p->m_P3, p->m_P1);
    }
    // Equal keys end up adjacent after sorting, so unique removes every duplicate edge.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    mesh.wire.reserve(edges.size() * 2);
    for (std::uint64_t e : edges) {
        // Each key is unpacked into its two vertex indices for GL_LINES.
        mesh.wire.push_back(static_cast<unsigned>(e >> 32));
        mesh.wire.push_back(static_cast<unsigned>(e & 0xFFFFFFFFu));
    }
}

// In car mode only blocks of the chosen distance level that have the chosen damage level are
// placed, with their sub-objects at the origin. Otherwise every block's sub-objects are placed at
// the block's position. Each block also adds one grid point whose red and green grow with |x| /
// 600 and |y| / 600.
void CModelRenderer::BuildPlaces(ModelPlaces& mp, const CM3d& model, const CDrawOptions& options)
{
    mp = ModelPlaces();
    mp.model = &model;
    mp.built = true;
    auto addBlock = [&](const CM3dInfo& block, bool translate) {
        const double x = block.GetX(), y = block.GetY(), z = block.GetZ();
        mp.grid.Add(x, y, z, static_cast<float>(std::fabs(x) / 600.0), static_cast<float>(std::fabs(y) / 600.0), 0.f);
        for (const CM3dSubObject* sub : block.GetPlacedSubObjects())
            mp.places.push_back(translate ? Place{sub, x, y, z} : Place{sub, 0, 0, 0});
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

bool CModelRenderer::Culled(const Mesh& mesh, const Place& place) const
{
    // Outside when all eight corners of the placed box lie beyond one
    // plane of the view volume.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose max or min on x, y and z, so corners 0 to 7 cover the
        // box, shifted by the place's offset.
        const double p[3] = {place.x + ((corner & 1) ? mesh.max[0] : mesh.min[0]),
                             place.y + ((corner & 2) ? mesh.max[1] : mesh.min[1]),
                             place.z + ((corner & 4) ? mesh.max[2] : mesh.min[2])};
        double c[4];
        for (int r = 0; r < 4; ++r)
            c[r] = m_Clip[r] * p[0] + m_Clip[4 + r] * p[1] + m_Clip[8 + r] * p[2] + m_Clip[12 + r];
        // A point is inside when -w <= x, y, z <= w. A box that crosses planes without lying
        // wholly past one of them is kept.
        outside[0] += c[0] < -c[3];
        outside[1] += c[0] > c[3];
        outside[2] += c[1] < -c[3];
        outside[3] += c[1] > c[3];
        outside[4] += c[2] < -c[3];
        outside[5] += c[2] > c[3];
    }
    for (int n : outside)
        if (n == 8)
            return true;
    return false;
}

void CModelRenderer::DrawModel(int index, const CM3d& model, const CDrawOptions& options, CTextureCache& textures)
{
    if (!model.m_Visible)
        return;
    // Slots are indexed by model position; growing the list keeps the earlier slots' caches.
    if (static_cast<int>(m_Models.size()) <= index)
        m_Models.resize(index + 1);
    ModelPlaces& mp = m_Models[index];
    // A slot that holds a different model is rebuilt.
    if (!mp.built || mp.model != &model)
        BuildPlaces(mp, model, options);

    if (options.showGrid) {
        glPointSize(5.0f);
        mp.grid.Draw(GL_POINTS);
        glPointSize(1.0f);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL_DECAL blends the texture over the mesh colour by the texture's alpha instead of
    // multiplying them.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    for (const Place& place : mp.places) {
        if (!place.sub->m_Visible)
            continue;
        Mesh& mesh = GetMesh(*place.sub, options);
        // Meshes without vertices and culled ones are skipped.
        if (mesh.pos.empty() || Culled(mesh, place))
            continue;
        glPushMatrix();
        glTranslated(place.x, place.y, place.z);
        glVertexPointer(3, GL_FLOAT, 0, mesh.pos.data());
        if (options.showPoints) {
            glPointSize(3.0f);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_FLOAT, 0, mesh.pointCol.data());
            // One point per vertex, coloured from pointCol.
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(mesh.pos.size() / 3));
            glDisableClientState(GL_COLOR_ARRAY);
            glPointSize(1.0f);
        }
        if (mesh.hasPolygons) {
            glColor3fv(mesh.colour);
            if (options.fillPolygons) {
                if (!mesh.textured.empty()) {
                    glEnable(GL_TEXTURE_2D);
                    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                    glTexCoordPointer(2, GL_FLOAT, 0, mesh.uv.data());
                    for (const Mesh::Batch& batch : mesh.textured) {
                        CTextureImage image;
                        // A batch whose texture is missing this frame or fails to bind is skipped,
                        // not drawn plain.
                        if (!LookUp(batch.name, options, image) || !textures.Bind(image))
                            continue;
                        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT,
                                       batch.indices.data());
                    }
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                    glDisable(GL_TEXTURE_2D);
                }
                // Untextured triangles use the mesh colour set above.
                if (!mesh.plain.empty())
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.plain.size()), GL_UNSIGNED_INT,
                                   mesh.plain.data());
            } else if (!mesh.wire.empty()) {
                glDrawElements(GL_LINES, static_cast<GLsizei>(mesh.wire.size()), GL_UNSIGNED_INT, mesh.wire.data());
            }
        }
        glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void CModelRenderer::Draw(const CBfp& bfp, const CDrawOptions& options, CTextureCache& textures)
{
    // The translation multiplies the current modelview, so m_Clip below includes it and Culled can
    // work in model coordinates.
    glTranslated(-bfp.m_LookX, -bfp.m_LookY, -bfp.m_LookZ);
    textures.Validate(options.textureRevision);
    CheckKey(options);
    // The per-frame memo is emptied so textures found or missed last frame are looked up again.
    m_FrameTextures.clear();
    double mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    // m_Clip = projection * modelview, with the same column-major product as CCamera::Matrix.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += pr[k * 4 + r] * mv[c * 4 + k];
            m_Clip[c * 4 + r] = s;
        }
    for (int i = 0; i < bfp.GetModelCount(); ++i)
        DrawModel(i, *bfp.GetModel(i), options, textures);
    // Slots of models that no longer exist are dropped.
    if (static_cast<int>(m_Models.size()) > bfp.GetModelCount())
        m_Models.resize(bfp.GetModelCount());
}

// Counts triangles only for meshes that BuildFilled has filled, in visible places; meshes built
// only as wire count 0.
std::size_t CModelRenderer::PlacedTriangles() const
{
    std::size_t n = 0;
    for (const ModelPlaces& mp : m_Models) {
        if (!mp.built || !mp.model || !mp.model->m_Visible)
            continue;
        for (const Place& place : mp.places) {
            auto it = m_Meshes.find(place.sub);
            if (it == m_Meshes.end() || !place.sub->m_Visible)
                continue;
            std::size_t indices = it->second.plain.size();
            for (const Mesh::Batch& b : it->second.textured)
                indices += b.indices.size();
            n += indices / 3;
        }
    }
    return n;
}
