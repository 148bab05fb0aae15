#pragma once

// The glTF export's builder (CBuilder) and the helpers its parts share: the
// models (CGltfExportModels.cpp) and the keep file (CGltfExportKeep.cpp)
// add their nodes and meshes to it, CGltfExport puts them in one scene.

#include "CBfaImage.h"
#include "CGltfExport.h"
#include "CGltfIdentity.h"
#include "CText.h"
#include "CTextureArchives.h"

#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef ZELKA_VERSION
#define ZELKA_VERSION "0"
#endif

class CBfp;
class CBfpKeep;

namespace gltfexport {

// The byte lists of the binary chunk, each becoming one buffer view.
enum Kind { kPositions, kTexCoords, kIndices, kKinds };

inline void Pad4(std::vector<unsigned char>& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t(3), 0); }

template <class T> inline void Append(std::vector<unsigned char>& bytes, const T* data, std::size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + n * sizeof(T));
}

// Extras {"zelka": fields}, the identity the import finds a piece by.
inline tinygltf::Value Extras(tinygltf::Value::Object fields)
{
    tinygltf::Value::Object outer;
    outer[CGltfIdentity::kExtrasKey] = tinygltf::Value(std::move(fields));
    return tinygltf::Value(std::move(outer));
}

inline tinygltf::Value Int(int v) { return tinygltf::Value(v); }
inline tinygltf::Value Text(const std::string& v) { return tinygltf::Value(v); }

inline void StbToVector(void* context, void* data, int size)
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

inline int GroupOf(std::vector<Group>& groups, int material)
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
                    int key, const std::vector<Group>& groups, tinygltf::Value::Object identity);

// The models: a mesh per placed sub-object, a node per placement, under
// root.
void AddModels(CBuilder& b, const CBfp& track, int root);
// The keep file's physical mesh, AI lines and boundary, under root.
void AddKeep(CBuilder& b, const CBfpKeep& keep, int root);

} // namespace gltfexport
