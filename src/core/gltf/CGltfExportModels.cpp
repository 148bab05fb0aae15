/*
 * Writes the track's models into the glTF: one mesh per sub-object placed in a visible model,
 * shared by every node that places it. CModelPart first gives every sub-object of every model a
 * key in file order. It then walks visible models, their blocks and each block's placed
 * sub-objects, making a mesh on the first placement through MeshOf and a node per placement under
 * a per-model group node. AddTriangleMesh, also used for the keep's physical mesh, turns vertex
 * arrays and material groups into a mesh whose TEXCOORD_1 carries each vertex's record index and
 * key. Placement, triangle and mesh counts go into the builder's summary.
 */
#include "CGltfExportDetail.h"

#include "CBfp.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CVertex.h"

#include <algorithm>
#include <unordered_map>

namespace gltfexport {

// One mesh of triangle groups over shared vertices, each vertex with its id
// (record index, key) in TEXCOORD_1; a mesh without triangles keeps its
// vertices as points. uv null: zeros.
int AddTriangleMesh(CBuilder& b, const std::string& name, const std::vector<float>& xyz, const std::vector<float>* uv,
                    int key, const std::vector<Group>& groups, tinygltf::Value::Object identity)
{
    tinygltf::Mesh mesh;
    mesh.name = CGltfExport::NameText(name);
    mesh.extras = Extras(std::move(identity));
    const std::size_t nv = xyz.size() / 3;
    const int positions = b.AddPositions(xyz);
    // Without U/V the mesh still gets a TEXCOORD_0 of nv zero pairs, so every primitive has the
    // same attribute set.
    const int texcoords = uv ? b.AddTexCoords(*uv) : b.AddTexCoords(std::vector<float>(nv * 2, 0.f));
    // Vertex 5 of a sub-object with key 7 gets (5, 7).
    std::vector<float> ids(nv * 2);
    for (std::size_t i = 0; i < nv; ++i) {
        ids[i * 2] = static_cast<float>(i);
        ids[i * 2 + 1] = static_cast<float>(key);
    }
    const int idCoords = b.AddTexCoords(ids);
    // All primitives share one set of position and texcoord accessors; they differ only in
    // material and indices.
    auto primitive = [&](int mode) {
        tinygltf::Primitive p;
        p.mode = mode;
        p.attributes["POSITION"] = positions;
        p.attributes["TEXCOORD_0"] = texcoords;
        p.attributes["TEXCOORD_1"] = idCoords;
        return p;
    };
    for (const Group& g : groups) {
        tinygltf::Primitive p = primitive(TINYGLTF_MODE_TRIANGLES);
        p.material = g.material;
        p.indices = b.AddIndices(g.indices, xyz.size() / 3);
        mesh.primitives.push_back(std::move(p));
    }
    // With no triangle groups the vertices would otherwise be lost, so a single point primitive
    // over them keeps them in the file.
    if (mesh.primitives.empty())
        mesh.primitives.push_back(primitive(TINYGLTF_MODE_POINTS));
    b.Model().meshes.push_back(std::move(mesh));
    return static_cast<int>(b.Model().meshes.size()) - 1;
}

namespace {

// The models: a mesh per placed sub-object, a node per placement.
class CModelPart {
public:
    explicit CModelPart(CBuilder& b) : m_B(b), m_Summary(b.Summary()) {}

    void Add(const CBfp& track, int root)
    {
        // Every sub-object's key, whether shown or not, so that keys do not
        // depend on what is hidden.
        int ordinal = 0;
        // Keys are numbered across all models, hidden ones included, while a null model adds no
        // ordinals. Models with 3 and 2 sub-objects give keys 3, 4, 5 and 6, 7.
        for (int i = 0; i < track.GetModelCount(); ++i) {
            const CM3d* model = track.GetModel(i);
            for (int s = 0; model && s < model->m_SubObjects.GetCount(); ++s)
                m_Keys[model->m_SubObjects.At<CM3dSubObject>(s)] = {i, s, CGltfIdentity::SubObjectKey(ordinal++)};
        }
        for (int i = 0; i < track.GetModelCount(); ++i) {
            const CM3d* model = track.GetModel(i);
            if (!model || !model->m_Visible)
                continue;
            // The model's group node is made lazily, so a visible model with no drawable placement
            // leaves no empty group.
            int group = -1;
            for (int k = 0; k < model->m_Blocks.GetCount(); ++k) {
                const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(k);
                for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                    const Mesh& mesh = MeshOf(*sub);
                    // A sub-object without vertices has mesh index -1 and gets no node.
                    if (mesh.index < 0)
                        continue;
                    if (group < 0)
                        group =
                            m_B.AddNode(CGltfExport::GroupName(i), root, {{"group", Text("model")}, {"model", Int(i)}});
                    const Key& key = m_Keys[sub];
                    const int node =
                        m_B.AddNode(sub->GetName(), group,
                                    {{"model", Int(i)},
                                     {"block", Int(k)},
                                     {"sub", Int(key.sub)},
                                     {"key", Int(key.key)},
                                     // Where the block was, for an import to tell a block
                                     // moved on the track since.
                                     {"at", tinygltf::Value(tinygltf::Value::Array{
                                                Int(block->GetX()), Int(block->GetY()), Int(block->GetZ())})}});
                    tinygltf::Node& n = m_B.Model().nodes[static_cast<std::size_t>(node)];
                    n.mesh = mesh.index;
                    // A block at the origin gets no translation, so only moved blocks carry one;
                    // the "at" extras above are written either way.
                    if (block->GetX() || block->GetY() || block->GetZ())
                        n.translation = {double(block->GetX()), double(block->GetY()), double(block->GetZ())};
                    ++m_Summary.placements;
                    // Triangles are counted per placement, so a sub-object placed twice counts
                    // twice.
                    m_Summary.triangles += mesh.triangles;
                }
            }
        }
        // Counts the meshes made, one per distinct placed sub-object with vertices, not the
        // placements.
        m_Summary.meshes = m_Meshes;
    }

private:
    struct Mesh {
        int index = -1;
        long long triangles = 0;
    };
    struct Key {
        int model = 0, sub = 0, key = 0;
    };

    // Builds a sub-object's mesh on first request and caches it by address. The returned reference
    // stays valid because unordered_map does not move its elements on insert.
    const Mesh& MeshOf(const CM3dSubObject& sub)
    {
        auto found = m_BySub.find(&sub);
        if (found != m_BySub.end())
            return found->second;
        Mesh& mesh = m_BySub[&sub];
        // Only records that are both stored and within the declared count are used: 10 stored
        // vertices with a count of 8 give 8.
        const int nv = std::min<int>(sub.m_Vertices.GetCount(), sub.m_VertexCount);
        const int np = std::min<int>(sub.m_Polygons.GetCount(), sub.m_PolygonCount);
        // The mesh stays cached with index -1, so a sub-object without vertices is never retried.
        if (nv <= 0)
            return mesh;
        std::vector<float> xyz, uv;
        xyz.reserve(static_cast<std::size_t>(nv) * 3);
        uv.reserve(static_cast<std::size_t>(nv) * 2);
        for (int i = 0; i < nv; ++i) {
            const CVertex* v = sub.m_Vertices.At<CVertex>(i);
            xyz.push_back(static_cast<float>(v->m_X));
            xyz.push_back(static_cast<float>(v->m_Y));
            xyz.push_back(static_cast<float>(v->m_Z));
            // U and V are scaled so 65535 maps to 1.0 and 32768 to about 0.5.
            uv.push_back(static_cast<float>(v->m_U / 65535.0));
            uv.push_back(static_cast<float>(v->m_V / 65535.0));
        }
        const CM3d* model = sub.m_Model;
        const int textureCount = model ? model->GetTextureCount() : 0;
        std::vector<Group> groups;
        std::string current;
        const CBfaImage* image = nullptr;
        const auto n = static_cast<unsigned>(nv);
        for (int i = 0; i < np; ++i) {
            const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
            // Polygons with a corner beyond the used vertices are dropped and not counted.
            if (p->m_P1 >= n || p->m_P2 >= n || p->m_P3 >= n)
                continue;
            if (p->m_Texture < textureCount) {
                std::string name = model->GetTextureName(p->m_Texture);
                // The texture is looked up again only when the name changes, compared without
                // case, so a run of polygons on one texture costs one FindTexture.
                if (!CText::EqualsNoCase(name, current)) {
                    current = name;
                    image = m_B.FindTexture(name);
                }
            }
            int material = image ? m_B.TextureMaterial(*image) : -1;
            // With no image, or no material for it, the polygon falls back to a colour material
            // made from m_Col1.
            if (material < 0)
                material = m_B.PolygonColourMaterial(p->m_Col1);
            std::vector<std::uint32_t>& into = groups[static_cast<std::size_t>(GroupOf(groups, material))].indices;
            into.push_back(p->m_P1);
            into.push_back(p->m_P2);
            into.push_back(p->m_P3);
            ++mesh.triangles;
        }
        // Add's first pass set a key for every sub-object, so this look-up finds one.
        const Key& key = m_Keys[&sub];
        mesh.index = AddTriangleMesh(m_B, sub.GetName(), xyz, &uv, key.key, groups,
                                     {{"model", Int(key.model)},
                                      {"sub", Int(key.sub)},
                                      {"key", Int(key.key)},
                                      {"digest", Text(CGltfIdentity::SubObjectDigest(sub))}});
        ++m_Meshes;
        return mesh;
    }

    CBuilder& m_B;
    CGltfExport::Summary& m_Summary;
    std::unordered_map<const CM3dSubObject*, Mesh> m_BySub;
    std::unordered_map<const CM3dSubObject*, Key> m_Keys;
    int m_Meshes = 0;
};

} // namespace

void AddModels(CBuilder& b, const CBfp& track, int root)
{
    CModelPart models(b);
    models.Add(track, root);
}

} // namespace gltfexport
