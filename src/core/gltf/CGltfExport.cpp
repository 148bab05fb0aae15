#include "CGltfExport.h"

#include "CAtomicFile.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfIdentity.h"
#include "CKeepLook.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CText.h"
#include "CTextureArchives.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <unordered_map>

#ifndef ZELKA_VERSION
#define ZELKA_VERSION "0"
#endif

namespace {

// -90 degrees about x: (x, y, z) becomes (x, z, -y), so the game's height
// is glTF's up.
const double kHalfSqrt2 = 0.70710678118654752440;

// The byte lists of the binary chunk, each becoming one buffer view.
enum Kind { kPositions, kTexCoords, kIndices, kKinds };

void Pad4(std::vector<unsigned char>& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t(3), 0); }

template <class T> void Append(std::vector<unsigned char>& bytes, const T* data, std::size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + n * sizeof(T));
}

// Extras {"zelka": fields}, the identity the import finds a piece by.
tinygltf::Value Extras(tinygltf::Value::Object fields)
{
    tinygltf::Value::Object outer;
    outer[CGltfIdentity::kExtrasKey] = tinygltf::Value(std::move(fields));
    return tinygltf::Value(std::move(outer));
}

tinygltf::Value Int(int v) { return tinygltf::Value(v); }
tinygltf::Value Text(const std::string& v) { return tinygltf::Value(v); }

void StbToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

// Builds the glTF document: accessors into three shared byte lists,
// materials by name or by image, embedded images.
class CBuilder {
public:
    CBuilder(const CTextureArchives* textures, CGltfExport::Summary& summary) : m_Textures(textures), m_Summary(summary)
    {
        m_Model.asset.version = "2.0";
        m_Model.asset.generator = std::string("ZelkaEditor ") + ZELKA_VERSION;
    }

    tinygltf::Model& Model() { return m_Model; }
    CGltfExport::Summary& Summary() { return m_Summary; }

    int AddNode(const std::string& name, int parent, tinygltf::Value::Object identity)
    {
        tinygltf::Node node;
        node.name = CGltfExport::NameText(name);
        node.extras = Extras(std::move(identity));
        m_Model.nodes.push_back(std::move(node));
        const int index = static_cast<int>(m_Model.nodes.size()) - 1;
        if (parent >= 0)
            m_Model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        return index;
    }

    // Float VEC3 positions, with the bounds glTF asks of them.
    int AddPositions(const std::vector<float>& xyz)
    {
        tinygltf::Accessor a;
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = TINYGLTF_TYPE_VEC3;
        a.count = xyz.size() / 3;
        a.minValues.assign(3, 0.0);
        a.maxValues.assign(3, 0.0);
        for (std::size_t i = 0; i < xyz.size(); ++i) {
            const double v = xyz[i];
            const std::size_t k = i % 3;
            if (i < 3 || v < a.minValues[k])
                a.minValues[k] = v;
            if (i < 3 || v > a.maxValues[k])
                a.maxValues[k] = v;
        }
        return AddAccessor(std::move(a), kPositions, xyz.data(), xyz.size());
    }

    int AddTexCoords(const std::vector<float>& uv)
    {
        tinygltf::Accessor a;
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = TINYGLTF_TYPE_VEC2;
        a.count = uv.size() / 2;
        return AddAccessor(std::move(a), kTexCoords, uv.data(), uv.size());
    }

    // Indices into vertexCount vertices: 16-bit while every index fits
    // below 65535 (which glTF reserves), else 32-bit.
    int AddIndices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount)
    {
        tinygltf::Accessor a;
        a.type = TINYGLTF_TYPE_SCALAR;
        a.count = indices.size();
        if (vertexCount <= 65535) {
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
            std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
            return AddAccessor(std::move(a), kIndices, narrow.data(), narrow.size());
        }
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        return AddAccessor(std::move(a), kIndices, indices.data(), indices.size());
    }

    // A material of one colour (0 to 1, as the program shows it), one per
    // name.
    int ColourMaterial(const std::string& name, const float rgb[3])
    {
        auto it = m_ByName.find(name);
        if (it != m_ByName.end())
            return it->second;
        tinygltf::Material m = PlainMaterial(name);
        m.pbrMetallicRoughness.baseColorFactor = {CGltfExport::LinearFromSrgb(rgb[0]),
                                                  CGltfExport::LinearFromSrgb(rgb[1]),
                                                  CGltfExport::LinearFromSrgb(rgb[2]), 1.0};
        const int index = AddMaterial(std::move(m));
        m_ByName.emplace(name, index);
        return index;
    }

    // The material of a polygon's colour 1: "R%dG%dB%d", as the Wavefront
    // export names it.
    int PolygonColourMaterial(const std::uint8_t col[4])
    {
        const float rgb[3] = {col[0] / 255.f, col[1] / 255.f, col[2] / 255.f};
        return ColourMaterial(CText::Format("R%dG%dB%d", col[0], col[1], col[2]), rgb);
    }

    // The texture named name, looked up as the 3D view does (first archive
    // that has an image of that name, ignoring case); null when there is
    // none with pixels.
    const CBfaImage* FindTexture(const std::string& name)
    {
        const std::string key = CText::ToLower(name);
        auto it = m_Found.find(key);
        if (it != m_Found.end())
            return it->second;
        const CBfaImage* image = m_Textures ? m_Textures->FindTexture(name) : nullptr;
        if (image && (image->GetWidth() <= 0 || image->GetHeight() <= 0 ||
                      image->GetRGBA().size() < static_cast<std::size_t>(image->GetWidth()) * image->GetHeight() * 4))
            image = nullptr;
        if (!image && !name.empty())
            m_Summary.missingTextures.push_back(name);
        m_Found.emplace(key, image);
        return image;
    }

    // The material showing image, with the image embedded as PNG; -1 when
    // it cannot be encoded.
    int TextureMaterial(const CBfaImage& image)
    {
        auto it = m_ByImage.find(&image);
        if (it != m_ByImage.end())
            return it->second;
        int index = -1;
        std::vector<unsigned char> png;
        if (EncodePng(image, png)) {
            if (m_Model.samplers.empty()) {
                // As the 3D view draws them: nearest texels, repeated.
                tinygltf::Sampler s;
                s.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
                s.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
                s.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
                s.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
                m_Model.samplers.push_back(s);
            }
            tinygltf::Image gi;
            gi.name = CGltfExport::NameText(image.GetName());
            gi.mimeType = "image/png";
            m_Model.images.push_back(std::move(gi));
            m_Png.push_back(std::move(png));
            tinygltf::Texture t;
            t.sampler = 0;
            t.source = static_cast<int>(m_Model.images.size()) - 1;
            m_Model.textures.push_back(t);
            tinygltf::Material m = PlainMaterial(image.GetName());
            m.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(m_Model.textures.size()) - 1;
            index = AddMaterial(std::move(m));
            ++m_Summary.images;
        }
        m_ByImage.emplace(&image, index);
        return index;
    }

    // Lays the byte lists and images out in the one buffer and points the
    // accessors and images at their views.
    void Finish()
    {
        tinygltf::Buffer buffer;
        std::vector<unsigned char>& data = buffer.data;
        std::size_t total = 0;
        for (const auto& bytes : m_Bytes)
            total += bytes.size() + 3;
        for (const auto& png : m_Png)
            total += png.size() + 3;
        data.reserve(total);
        int viewOf[kKinds] = {-1, -1, -1};
        const int strides[kKinds] = {12, 8, 0};
        const int targets[kKinds] = {TINYGLTF_TARGET_ARRAY_BUFFER, TINYGLTF_TARGET_ARRAY_BUFFER,
                                     TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER};
        for (int k = 0; k < kKinds; ++k) {
            if (m_Bytes[k].empty())
                continue;
            tinygltf::BufferView v;
            v.buffer = 0;
            v.byteOffset = data.size();
            v.byteLength = m_Bytes[k].size();
            v.byteStride = static_cast<std::size_t>(strides[k]);
            v.target = targets[k];
            data.insert(data.end(), m_Bytes[k].begin(), m_Bytes[k].end());
            Pad4(data);
            std::vector<unsigned char>().swap(m_Bytes[k]);
            viewOf[k] = static_cast<int>(m_Model.bufferViews.size());
            m_Model.bufferViews.push_back(v);
        }
        for (std::size_t i = 0; i < m_Model.accessors.size(); ++i)
            m_Model.accessors[i].bufferView = viewOf[m_AccessorKinds[i]];
        for (std::size_t i = 0; i < m_Png.size(); ++i) {
            tinygltf::BufferView v;
            v.buffer = 0;
            v.byteOffset = data.size();
            v.byteLength = m_Png[i].size();
            data.insert(data.end(), m_Png[i].begin(), m_Png[i].end());
            Pad4(data);
            m_Model.images[i].bufferView = static_cast<int>(m_Model.bufferViews.size());
            m_Model.bufferViews.push_back(v);
        }
        m_Png.clear();
        if (!data.empty())
            m_Model.buffers.push_back(std::move(buffer));
        if (!m_Model.materials.empty())
            m_Model.extensionsUsed.push_back("KHR_materials_unlit");
        m_Summary.materials = static_cast<int>(m_Model.materials.size());
    }

private:
    template <class T> int AddAccessor(tinygltf::Accessor a, Kind kind, const T* data, std::size_t n)
    {
        std::vector<unsigned char>& bytes = m_Bytes[kind];
        Pad4(bytes);
        a.byteOffset = bytes.size();
        Append(bytes, data, n);
        m_Model.accessors.push_back(std::move(a));
        m_AccessorKinds.push_back(kind);
        return static_cast<int>(m_Model.accessors.size()) - 1;
    }

    // Drawn as the 3D view draws: without lighting, from both sides.
    static tinygltf::Material PlainMaterial(const std::string& name)
    {
        tinygltf::Material m;
        m.name = CGltfExport::NameText(name);
        m.doubleSided = true;
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.pbrMetallicRoughness.roughnessFactor = 1.0;
        m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
        return m;
    }

    int AddMaterial(tinygltf::Material m)
    {
        m_Model.materials.push_back(std::move(m));
        return static_cast<int>(m_Model.materials.size()) - 1;
    }

    // The picture as an RGB PNG, top row first (texture coordinate v = 0 is
    // the top row in the 3D view and in glTF alike).
    static bool EncodePng(const CBfaImage& image, std::vector<unsigned char>& png)
    {
        const int w = image.GetWidth(), h = image.GetHeight();
        const std::vector<std::uint8_t>& rgba = image.GetRGBA();
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
        for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
            rgb[i * 3] = rgba[i * 4];
            rgb[i * 3 + 1] = rgba[i * 4 + 1];
            rgb[i * 3 + 2] = rgba[i * 4 + 2];
        }
        return stbi_write_png_to_func(StbToVector, &png, w, h, 3, rgb.data(), w * 3) != 0 && !png.empty();
    }

    const CTextureArchives* m_Textures;
    CGltfExport::Summary& m_Summary;
    tinygltf::Model m_Model;
    std::vector<unsigned char> m_Bytes[kKinds];
    std::vector<Kind> m_AccessorKinds;
    std::vector<std::vector<unsigned char>> m_Png;
    std::map<std::string, int> m_ByName;
    std::unordered_map<const CBfaImage*, int> m_ByImage;
    std::unordered_map<std::string, const CBfaImage*> m_Found;
};

// The triangles of one material in a mesh, in polygon order.
struct Group {
    int material;
    std::vector<std::uint32_t> indices;
};

int GroupOf(std::vector<Group>& groups, int material)
{
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].material == material)
            return static_cast<int>(i);
    groups.push_back(Group{material, {}});
    return static_cast<int>(groups.size()) - 1;
}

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
    const int texcoords = uv ? b.AddTexCoords(*uv) : b.AddTexCoords(std::vector<float>(nv * 2, 0.f));
    std::vector<float> ids(nv * 2);
    for (std::size_t i = 0; i < nv; ++i) {
        ids[i * 2] = static_cast<float>(i);
        ids[i * 2 + 1] = static_cast<float>(key);
    }
    const int idCoords = b.AddTexCoords(ids);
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
    if (mesh.primitives.empty())
        mesh.primitives.push_back(primitive(TINYGLTF_MODE_POINTS));
    b.Model().meshes.push_back(std::move(mesh));
    return static_cast<int>(b.Model().meshes.size()) - 1;
}

// The models: a mesh per placed sub-object, a node per placement.
class CModelPart {
public:
    explicit CModelPart(CBuilder& b) : m_B(b), m_Summary(b.Summary()) {}

    void Add(const CBfp& track, int root)
    {
        // Every sub-object's key, whether shown or not, so that keys do not
        // depend on what is hidden.
        int ordinal = 0;
        for (int i = 0; i < track.GetModelCount(); ++i) {
            const CM3d* model = track.GetModel(i);
            for (int s = 0; model && s < model->m_SubObjects.GetCount(); ++s)
                m_Keys[model->m_SubObjects.At<CM3dSubObject>(s)] = {i, s, CGltfIdentity::SubObjectKey(ordinal++)};
        }
        for (int i = 0; i < track.GetModelCount(); ++i) {
            const CM3d* model = track.GetModel(i);
            if (!model || !model->m_Visible)
                continue;
            int group = -1;
            for (int k = 0; k < model->m_Blocks.GetCount(); ++k) {
                const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(k);
                for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                    const Mesh& mesh = MeshOf(*sub);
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
                    if (block->GetX() || block->GetY() || block->GetZ())
                        n.translation = {double(block->GetX()), double(block->GetY()), double(block->GetZ())};
                    ++m_Summary.placements;
                    m_Summary.triangles += mesh.triangles;
                }
            }
        }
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

    const Mesh& MeshOf(const CM3dSubObject& sub)
    {
        auto found = m_BySub.find(&sub);
        if (found != m_BySub.end())
            return found->second;
        Mesh& mesh = m_BySub[&sub];
        const int nv = std::min<int>(sub.m_Vertices.GetCount(), sub.m_VertexCount);
        const int np = std::min<int>(sub.m_Polygons.GetCount(), sub.m_PolygonCount);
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
            if (p->m_P1 >= n || p->m_P2 >= n || p->m_P3 >= n)
                continue;
            if (p->m_Texture < textureCount) {
                std::string name = model->GetTextureName(p->m_Texture);
                if (!CText::EqualsNoCase(name, current)) {
                    current = name;
                    image = m_B.FindTexture(name);
                }
            }
            int material = image ? m_B.TextureMaterial(*image) : -1;
            if (material < 0)
                material = m_B.PolygonColourMaterial(p->m_Col1);
            std::vector<std::uint32_t>& into = groups[static_cast<std::size_t>(GroupOf(groups, material))].indices;
            into.push_back(p->m_P1);
            into.push_back(p->m_P2);
            into.push_back(p->m_P3);
            ++mesh.triangles;
        }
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

// A line mesh of points at height 0 (where the 3D view draws them), laid
// out as the import expects it back from Blender; -1 when nothing of it
// would reach Blender.
int AddLineMesh(CBuilder& b, const std::string& name, const std::vector<CGltfIdentity::Point>& points,
                const std::vector<std::pair<int, int>>& segments, int material, tinygltf::Value::Object identity)
{
    const CGltfIdentity::LineLayout layout = CGltfIdentity::LayOutLine(points, segments);
    if (layout.segments.empty())
        return -1;
    std::vector<float> xyz;
    xyz.reserve(layout.vertices.size() * 3);
    for (const CGltfIdentity::Point& p : layout.vertices)
        xyz.insert(xyz.end(), p.begin(), p.end());
    std::vector<std::uint32_t> indices;
    for (const auto& s : layout.segments)
        indices.insert(indices.end(), {s.first, s.second});
    identity["points"] = Int(static_cast<int>(layout.vertices.size()));
    tinygltf::Mesh mesh;
    mesh.name = CGltfExport::NameText(name);
    mesh.extras = Extras(std::move(identity));
    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.AddPositions(xyz);
    p.material = material;
    p.mode = TINYGLTF_MODE_LINE;
    p.indices = b.AddIndices(indices, xyz.size() / 3);
    mesh.primitives.push_back(std::move(p));
    b.Model().meshes.push_back(std::move(mesh));
    return static_cast<int>(b.Model().meshes.size()) - 1;
}

void AddKeep(CBuilder& b, const CBfpKeep& keep, int root)
{
    CGltfExport::Summary& summary = b.Summary();
    // The groups are made when something goes into them.
    int group = -1, lines = -1;
    auto keepGroup = [&] {
        if (group < 0)
            group = b.AddNode("Keep", root, {{"group", Text("keep")}});
        return group;
    };
    auto linesGroup = [&] {
        if (lines < 0)
            lines = b.AddNode("AI Data", keepGroup(), {{"group", Text("lines")}});
        return lines;
    };
    auto place = [&](int parent, const std::string& name, int mesh, tinygltf::Value::Object identity) {
        const int node = b.AddNode(name, parent, std::move(identity));
        b.Model().nodes[static_cast<std::size_t>(node)].mesh = mesh;
    };

    // The physical mesh: one primitive per surface type.
    const int np = keep.m_Points.GetCount();
    if (np > 0) {
        std::vector<float> xyz;
        xyz.reserve(static_cast<std::size_t>(np) * 3);
        for (int i = 0; i < np; ++i) {
            const CVertex* p = keep.m_Points.At<CVertex>(i);
            xyz.push_back(static_cast<float>(p->m_X));
            xyz.push_back(static_cast<float>(p->m_Y));
            xyz.push_back(static_cast<float>(p->m_Z));
        }
        std::vector<Group> groups;
        std::map<int, int> materialOfType;
        const auto n = static_cast<unsigned>(np);
        for (int i = 0; i < keep.m_Triangles.GetCount(); ++i) {
            const CPolygon* t = keep.m_Triangles.At<CPolygon>(i);
            CVertex* corners[3];
            if (!keep.GetTriangleCorners(*t, corners) || t->m_P1 >= n || t->m_P2 >= n || t->m_P3 >= n)
                continue;
            auto it = materialOfType.find(t->m_SurfaceType);
            if (it == materialOfType.end()) {
                float rgb[3];
                CKeepLook::SurfaceColour(t->m_SurfaceType, rgb);
                const int material = b.ColourMaterial(CText::Format("type=%d", t->m_SurfaceType), rgb);
                it = materialOfType.emplace(t->m_SurfaceType, material).first;
            }
            std::vector<std::uint32_t>& into = groups[static_cast<std::size_t>(GroupOf(groups, it->second))].indices;
            into.push_back(t->m_P1);
            into.push_back(t->m_P2);
            into.push_back(t->m_P3);
            ++summary.physicalTriangles;
        }
        place(keepGroup(), "Physical Data",
              AddTriangleMesh(b, "Physical Data", xyz, nullptr, CGltfIdentity::kPhysicalKey, groups,
                              {{"keep", Text("physical")}, {"key", Int(CGltfIdentity::kPhysicalKey)}}),
              {{"keep", Text("physical")}, {"digest", Text(CGltfIdentity::PointsDigest(keep.m_Points))}});
    }

    // The AI lines and the pit lane lines, up to a point that ends them.
    for (int pos = CBfpKeep::kLeftWall; pos <= CBfpKeep::kPitRightWall && pos < keep.m_Lines.GetCount(); ++pos) {
        const CWall* line = keep.GetLine(pos);
        if (!line)
            continue;
        const std::vector<CGltfIdentity::Point> points = CGltfExport::LinePoints(*line);
        if (points.size() < 2)
            continue; // a line needs two points
        float rgb[3];
        CKeepLook::LineColour(pos, rgb);
        const std::string name = CBfpKeep::LineName(pos);
        const int mesh = AddLineMesh(b, name, points, CGltfIdentity::StripSegments(static_cast<int>(points.size())),
                                     b.ColourMaterial(name, rgb), {{"keep", Text("line")}, {"line", Int(pos)}});
        if (mesh < 0)
            continue;
        place(linesGroup(), name, mesh,
              {{"keep", Text("line")},
               {"line", Int(pos)},
               {"digest", Text(CGltfIdentity::PointsDigest(line->m_Points))}});
        ++summary.lines;
    }

    // The boundary: the segments of the wall items between points of the
    // first wall.
    if (keep.m_Walls.GetCount() > 0) {
        const CWall* wall = keep.m_Walls.At<CWall>(0);
        std::vector<CGltfIdentity::Point> points;
        for (int i = 0; i < wall->m_Points.GetCount(); ++i) {
            const CVertex* p = wall->m_Points.At<CVertex>(i);
            points.push_back({static_cast<float>(p->m_X), static_cast<float>(p->m_Y), 0.f});
        }
        const std::vector<std::pair<int, int>> segments = CGltfExport::BoundarySegments(keep);
        if (!segments.empty()) {
            const float rgb[3] = {0.f, 1.f / keep.m_Walls.GetCount(), 0.f};
            const int mesh = AddLineMesh(b, "Boundary", points, segments, b.ColourMaterial("Boundary", rgb),
                                         {{"keep", Text("boundary")}});
            if (mesh >= 0) {
                place(linesGroup(), "Boundary", mesh,
                      {{"keep", Text("boundary")}, {"digest", Text(CGltfIdentity::PointsDigest(wall->m_Points))}});
                ++summary.lines;
            }
        }
    }
}

// Hands what a std::ostream writes on to an atomic file.
class CAtomicStreamBuf : public std::streambuf {
public:
    explicit CAtomicStreamBuf(CAtomicFile& file) : m_File(file) {}
    bool Failed() const { return m_Failed; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (m_File.Write(s, static_cast<std::size_t>(n)))
            return n;
        m_Failed = true;
        return 0;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (m_File.Write(&ch, 1))
            return c;
        m_Failed = true;
        return traits_type::eof();
    }

private:
    CAtomicFile& m_File;
    bool m_Failed = false;
};

} // namespace

CGltfExport::CGltfExport(const CBfp& track, const CTextureArchives* textures, const CBfpKeep* keep)
    : m_Track(track), m_Textures(textures), m_Keep(keep)
{
}

const char* CGltfExport::GroupName(int position)
{
    static const char* const kNames[] = {"Scenery", "Road", "Objects", "Barriers", "Cones", "Walls", "Trees"};
    return position >= 0 && position < 7 ? kNames[position] : "Unknown";
}

std::string CGltfExport::NameText(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<CGltfIdentity::Point> CGltfExport::LinePoints(const CWall& line)
{
    std::vector<CGltfIdentity::Point> points;
    for (int i = 0; i < line.m_Points.GetCount(); ++i) {
        const CVertex* p = line.m_Points.At<CVertex>(i);
        if (CKeepLook::IsGap(*p))
            break;
        points.push_back({static_cast<float>(p->m_X), static_cast<float>(p->m_Y), 0.f});
    }
    return points;
}

std::vector<std::pair<int, int>> CGltfExport::BoundarySegments(const CBfpKeep& keep)
{
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < keep.m_WallItems.GetCount(); ++i) {
        const CWallItem* item = keep.m_WallItems.At<CWallItem>(i);
        CVertex* from = nullptr;
        CVertex* to = nullptr;
        if (keep.GetWallItemPoints(*item, from, to))
            segments.emplace_back(item->m_From, item->m_To);
    }
    return segments;
}

double CGltfExport::LinearFromSrgb(double value)
{
    if (value <= 0.04045)
        return value / 12.92;
    return std::pow((value + 0.055) / 1.055, 2.4);
}

namespace {
// Fills the builder's document from the sources; the summary tells what
// went in.
void Build(CBuilder& b, const CBfp& track, const CBfpKeep* keep, const std::string& name,
           const CGltfExport::Source& trackSource, const CGltfExport::Source& keepSource)
{
    const int root = b.AddNode(name, -1, {{"group", Text("root")}});
    b.Model().nodes[static_cast<std::size_t>(root)].rotation = {-kHalfSqrt2, 0.0, 0.0, kHalfSqrt2};
    CModelPart models(b);
    models.Add(track, root);
    if (keep)
        AddKeep(b, *keep, root);
    b.Finish();
    tinygltf::Scene scene;
    scene.name = CGltfExport::NameText(name);
    tinygltf::Value::Object identity{{"format", Int(CGltfIdentity::kFormatVersion)}};
    identity["bigfile"] = tinygltf::Value(tinygltf::Value::Object{
        {"name", Text(CGltfExport::NameText(trackSource.name))}, {"digest", Text(trackSource.digest)}});
    if (keep)
        identity["keep"] = tinygltf::Value(tinygltf::Value::Object{
            {"name", Text(CGltfExport::NameText(keepSource.name))}, {"digest", Text(keepSource.digest)}});
    scene.extras = Extras(std::move(identity));
    scene.nodes.push_back(root);
    b.Model().scenes.push_back(scene);
    b.Model().defaultScene = 0;
}
} // namespace

bool CGltfExport::Serialize(std::vector<std::uint8_t>& out, std::string* error, Summary* summary) const
{
    Summary local;
    Summary& s = summary ? *summary : local;
    s = Summary();
    CBuilder b(m_Textures, s);
    Build(b, m_Track, m_Keep, m_SceneName, m_TrackSource, m_KeepSource);
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&b.Model(), stream, false, true) || !stream) {
        if (error)
            *error = "cannot build the glTF data";
        return false;
    }
    const std::string bytes = stream.str();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool CGltfExport::Write(const std::string& path, std::string* error, Summary* summary) const
{
    Summary local;
    Summary& s = summary ? *summary : local;
    s = Summary();
    CBuilder b(m_Textures, s);
    Build(b, m_Track, m_Keep, m_SceneName, m_TrackSource, m_KeepSource);
    CAtomicFile file;
    if (!file.Open(path, error))
        return false;
    CAtomicStreamBuf buf(file);
    std::ostream stream(&buf);
    tinygltf::TinyGLTF writer;
    const bool written = writer.WriteGltfSceneToStream(&b.Model(), stream, false, true);
    stream.flush();
    if (!written && !buf.Failed()) {
        file.Abort();
        if (error)
            *error = "cannot write " + path + ": the glTF data could not be built";
        return false;
    }
    // A failed write makes the commit fail with its reason.
    return file.Commit(error);
}
