// The glTF export, read back with a real glTF reader (tinygltf): geometry
// where the models and the keep file put it, turned so that the game's
// height is glTF's up; texture coordinates, materials and embedded images;
// the keep file's mesh and lines; writing through a temporary file.
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CByteWriter.h"
#include "CGltfExport.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CSynthGame.h"
#include "CTestFiles.h"
#include "CTextureArchives.h"
#include "CVertex.h"
#include "CWall.h"
#include "CWallItem.h"

#include "CModelBytes.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

namespace {

using Mat = std::array<double, 16>; // column-major, as glTF writes matrices
using Vec = std::array<double, 3>;

Mat Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat Multiply(const Mat& a, const Mat& b)
{
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// A node's local matrix: its matrix, or translation * rotation * scale.
Mat Local(const tinygltf::Node& n)
{
    if (n.matrix.size() == 16) {
        Mat m;
        std::copy(n.matrix.begin(), n.matrix.end(), m.begin());
        return m;
    }
    Mat m = Identity();
    if (n.rotation.size() == 4) {
        const double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
        m = {1 - 2 * (y * y + z * z),
             2 * (x * y + z * w),
             2 * (x * z - y * w),
             0,
             2 * (x * y - z * w),
             1 - 2 * (x * x + z * z),
             2 * (y * z + x * w),
             0,
             2 * (x * z + y * w),
             2 * (y * z - x * w),
             1 - 2 * (x * x + y * y),
             0,
             0,
             0,
             0,
             1};
    }
    if (n.scale.size() == 3)
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                m[c * 4 + row] *= n.scale[static_cast<std::size_t>(c)];
    if (n.translation.size() == 3)
        for (int row = 0; row < 3; ++row)
            m[12 + row] = n.translation[static_cast<std::size_t>(row)];
    return m;
}

Vec Apply(const Mat& m, const Vec& p)
{
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The game's (x, y on the ground, z up) as glTF (y up) sees it.
Vec GltfFromGame(double x, double y, double z) { return {x, z, -y}; }

struct MeshNode {
    int node;
    Mat world;
};

// Every node that holds a mesh under node, depth first, with its world
// matrix; a child named skip is passed over.
void Walk(const tinygltf::Model& m, int node, const Mat& parent, std::vector<MeshNode>& out,
          const std::string& skip = std::string())
{
    const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(node)];
    const Mat world = Multiply(parent, Local(n));
    if (n.mesh >= 0)
        out.push_back({node, world});
    for (int child : n.children)
        if (skip.empty() || m.nodes[static_cast<std::size_t>(child)].name != skip)
            Walk(m, child, world, out, skip);
}

int FindNode(const tinygltf::Model& m, const std::string& name)
{
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::vector<double> Floats(const tinygltf::Model& m, int accessor)
{
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const std::size_t stride = a.ByteStride(v);
    const unsigned char* base = m.buffers[static_cast<std::size_t>(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    std::vector<double> out;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            float f;
            std::memcpy(&f, base + i * stride + static_cast<std::size_t>(c) * 4, 4);
            out.push_back(f);
        }
    return out;
}

std::vector<std::uint32_t> Indices(const tinygltf::Model& m, int accessor)
{
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const unsigned char* base = m.buffers[static_cast<std::size_t>(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < a.count; ++i) {
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t s;
            std::memcpy(&s, base + i * 2, 2);
            out.push_back(s);
        } else {
            std::uint32_t s;
            std::memcpy(&s, base + i * 4, 4);
            out.push_back(s);
        }
    }
    return out;
}

bool ReadBack(const std::vector<std::uint8_t>& glb, tinygltf::Model& model, std::string& why)
{
    tinygltf::TinyGLTF reader;
    std::string warning;
    const bool ok = reader.LoadBinaryFromMemory(&model, &why, &warning, glb.data(), static_cast<unsigned>(glb.size()));
    why += warning;
    return ok;
}

std::string MaterialName(const tinygltf::Model& m, int material)
{
    return material < 0 ? std::string("(none)") : m.materials[static_cast<std::size_t>(material)].name;
}

// The image a material shows; null for a material of one colour.
const tinygltf::Image* ImageOf(const tinygltf::Model& m, int material)
{
    const int t = m.materials[static_cast<std::size_t>(material)].pbrMetallicRoughness.baseColorTexture.index;
    if (t < 0)
        return nullptr;
    return &m.images[static_cast<std::size_t>(m.textures[static_cast<std::size_t>(t)].source)];
}

// Pixel (x, y) of a decoded image, y = 0 the top row.
std::array<int, 3> Pixel(const tinygltf::Image& im, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * im.width + x) * im.component;
    return {im.image[at], im.image[at + 1], im.image[at + 2]};
}

// True when got is want within float precision; says where otherwise.
bool ExpectNear(const Vec& got, const Vec& want, const std::string& what)
{
    bool near = true;
    for (int k = 0; k < 3; ++k)
        near = near && std::fabs(got[k] - want[k]) <= 4 * FLT_EPSILON * (1 + std::fabs(want[k]));
    EXPECT_TRUE(near) << what << ": (" << got[0] << ", " << got[1] << ", " << got[2] << ") instead of (" << want[0]
                      << ", " << want[1] << ", " << want[2] << ")";
    return near;
}

// Model pieces built in memory.
CM3dSubObject* AddSub(CM3d* model, const char* name, int vertices)
{
    char field[12] = {0}; // NUL-padded, not necessarily NUL-terminated
    std::memcpy(field, name, std::min(std::strlen(name), sizeof field));
    auto* sub = new CM3dSubObject(model, nullptr, field);
    for (int i = 0; i < vertices; ++i) {
        auto* v = new CVertex(i, 2.0 * i, 0.5 * i);
        v->m_U = i * 16384;
        v->m_V = 65535 - i * 16384;
        sub->m_Vertices.Add(v);
    }
    sub->m_VertexCount = static_cast<std::uint16_t>(vertices);
    model->m_SubObjects.Add(sub);
    return sub;
}

void AddPolygon(CM3dSubObject* sub, int p1, int p2, int p3, int texture, std::array<int, 3> rgb)
{
    auto* p = new CPolygon();
    p->m_P1 = static_cast<std::uint16_t>(p1);
    p->m_P2 = static_cast<std::uint16_t>(p2);
    p->m_P3 = static_cast<std::uint16_t>(p3);
    p->m_Texture = static_cast<std::uint16_t>(texture);
    for (int k = 0; k < 3; ++k)
        p->m_Col1[k] = static_cast<std::uint8_t>(rgb[static_cast<std::size_t>(k)]);
    sub->m_Polygons.Add(p);
    sub->m_PolygonCount = static_cast<std::uint16_t>(sub->m_Polygons.GetCount());
}

void SetTextures(CM3d* model, const std::vector<std::string>& names)
{
    for (const std::string& n : names) {
        CM3d::TextureName field{};
        std::memcpy(field.data(), n.data(), std::min<std::size_t>(n.size(), field.size()));
        model->m_TextureNames.push_back(field);
    }
}

// An archive whose images have a palette colour per pixel: pixel i of the
// stored rows (bottom row first) is (i + 1) * 10 in red.
std::unique_ptr<CBfa> MakeArchive(const std::vector<std::tuple<std::string, int, int>>& images)
{
    CByteWriter out;
    out.WriteU16(static_cast<int>(images.size()));
    out.WriteU32(0);
    for (const auto& im : images) {
        char entry[24] = {0};
        std::strncpy(entry, std::get<0>(im).c_str(), sizeof entry - 1);
        out.WriteBytes(entry, sizeof entry);
    }
    for (const auto& im : images) {
        const int w = std::get<1>(im), h = std::get<2>(im);
        out.WriteU32(0);
        out.WriteU16(w);
        out.WriteU16(h);
        out.WriteU16(0);
        out.WriteU16(0);
        out.WriteU16(0);
        out.WriteU16(w * h);
        for (int i = 0; i < w * h; ++i) {
            out.WriteByte((i + 1) * 10);
            out.WriteByte(i);
            out.WriteByte(200);
            out.WriteByte(0);
        }
        for (int i = 0; i < w * h; ++i)
            out.WriteByte(i);
    }
    auto bfa = std::make_unique<CBfa>();
    bfa->LoadFromBuffer(out.Data());
    return bfa;
}

} // namespace

// The synthetic track with its textures and keep file: every placement at
// its block's position with the game's height as glTF's y, the texture
// coordinates, the triangles of the Wavefront export, one embedded image
// per texture found, and the keep file's mesh and lines.
TEST(CGltfExportTest, SyntheticTrackReadsBackAsItsSourceWithHeightUp)
{
    const std::string game = CTestFiles::SharedGame();
    CBfp bfp(nullptr);
    ASSERT_TRUE(bfp.Load(CSynthGame::TrackFile(game, "Demo")));
    CTextureArchives textures;
    auto owned = std::make_unique<CBfa>();
    ASSERT_TRUE(owned->Load(CSynthGame::TrackArchive(game, "Demo")));
    const CBfa* bfa = owned.get();
    textures.Add(std::move(owned));
    CBfpKeep keep;
    ASSERT_TRUE(keep.Load(CSynthGame::KeepFile(game, "Demo")));

    std::vector<std::uint8_t> glb;
    std::string error;
    CGltfExport::Summary summary;
    ASSERT_TRUE(CGltfExport(bfp, &textures, &keep).Serialize(glb, &error, &summary)) << error;
    tinygltf::Model m;
    ASSERT_TRUE(ReadBack(glb, m, error)) << error;
    ASSERT_EQ(m.scenes.size(), 1u);
    ASSERT_EQ(m.scenes[0].nodes.size(), 1u);
    const int root = m.scenes[0].nodes[0];

    // The game's up is glTF's up: the root turns (0, 0, 1) into (0, 1, 0).
    const Mat rootWorld = Local(m.nodes[static_cast<std::size_t>(root)]);
    ExpectNear(Apply(rootWorld, {0, 0, 1}), {0, 1, 0}, "up");
    ExpectNear(Apply(rootWorld, {1, 0, 0}), {1, 0, 0}, "x");

    // The placements the export should have, in model, block, sub-object
    // order.
    struct Placed {
        const CM3dSubObject* sub;
        int x, y, z;
    };
    std::vector<Placed> expected;
    std::set<const CBfaImage*> used;
    for (int i = 0; i < bfp.GetModelCount(); ++i) {
        const CM3d* model = bfp.GetModel(i);
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b) {
            const CM3dInfo* block = model->m_Blocks.At<CM3dInfo>(b);
            for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
                expected.push_back({sub, block->GetX(), block->GetY(), block->GetZ()});
                for (int p = 0; p < sub->m_Polygons.GetCount(); ++p)
                    if (const CBfaImage* im =
                            textures.FindTexture(model->GetTextureName(sub->m_Polygons.At<CPolygon>(p)->m_Texture)))
                        used.insert(im);
            }
        }
    }
    std::vector<MeshNode> placed;
    Walk(m, root, Identity(), placed, "Keep");
    ASSERT_EQ(placed.size(), expected.size());
    long long triangles = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& want = expected[i];
        const tinygltf::Mesh& mesh =
            m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(placed[i].node)].mesh)];
        EXPECT_EQ(mesh.name, want.sub->GetName());
        ASSERT_FALSE(mesh.primitives.empty());
        const std::vector<double> pos = Floats(m, mesh.primitives[0].attributes.at("POSITION"));
        const std::vector<double> uv = Floats(m, mesh.primitives[0].attributes.at("TEXCOORD_0"));
        const int nv = want.sub->m_Vertices.GetCount();
        ASSERT_EQ(pos.size(), static_cast<std::size_t>(nv) * 3);
        ASSERT_EQ(uv.size(), static_cast<std::size_t>(nv) * 2);
        for (int k = 0; k < nv; ++k) {
            const CVertex* v = want.sub->m_Vertices.At<CVertex>(k);
            const std::size_t at = static_cast<std::size_t>(k) * 3;
            if (!ExpectNear(Apply(placed[i].world, {pos[at], pos[at + 1], pos[at + 2]}),
                            GltfFromGame(want.x + v->m_X, want.y + v->m_Y, want.z + v->m_Z),
                            want.sub->GetName() + " vertex " + std::to_string(k)))
                break;
            ASSERT_EQ(uv[static_cast<std::size_t>(k) * 2], static_cast<float>(v->m_U / 65535.0));
            ASSERT_EQ(uv[static_cast<std::size_t>(k) * 2 + 1], static_cast<float>(v->m_V / 65535.0));
        }
        for (const tinygltf::Primitive& p : mesh.primitives) {
            EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
            triangles += static_cast<long long>(Indices(m, p.indices).size() / 3);
        }
    }
    int objFaces = 0;
    bfp.ExportObj(&objFaces);
    EXPECT_EQ(triangles, objFaces);
    EXPECT_EQ(summary.triangles, objFaces);

    // One embedded image per texture found, its pixels as the archive has
    // them (top row first).
    ASSERT_EQ(m.images.size(), used.size());
    for (const tinygltf::Image& im : m.images) {
        const CBfaImage* source = bfa->FindImage(im.name);
        ASSERT_TRUE(source) << im.name;
        ASSERT_EQ(im.width, source->GetWidth());
        ASSERT_EQ(im.height, source->GetHeight());
        const std::vector<std::uint8_t>& rgba = source->GetRGBA();
        for (int y = 0; y < im.height; y += 7)
            for (int x = 0; x < im.width; x += 5) {
                const std::size_t at = (static_cast<std::size_t>(y) * im.width + x) * 4;
                ASSERT_EQ(Pixel(im, x, y), (std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]}))
                    << im.name << " at " << x << ", " << y;
            }
    }

    // The keep file: its physical mesh where its points are, and its lines.
    const int keepNode = FindNode(m, "Keep");
    ASSERT_GE(keepNode, 0);
    std::vector<MeshNode> keepMeshes;
    Walk(m, keepNode, rootWorld, keepMeshes);
    ASSERT_FALSE(keepMeshes.empty());
    const tinygltf::Node& physical = m.nodes[static_cast<std::size_t>(keepMeshes[0].node)];
    EXPECT_EQ(physical.name, "Physical Data");
    const tinygltf::Mesh& mesh = m.meshes[static_cast<std::size_t>(physical.mesh)];
    const std::vector<double> pos = Floats(m, mesh.primitives[0].attributes.at("POSITION"));
    ASSERT_EQ(pos.size(), static_cast<std::size_t>(keep.m_Points.GetCount()) * 3);
    for (int k = 0; k < keep.m_Points.GetCount(); k += 13) {
        const CVertex* v = keep.m_Points.At<CVertex>(k);
        const std::size_t at = static_cast<std::size_t>(k) * 3;
        if (!ExpectNear(Apply(keepMeshes[0].world, {pos[at], pos[at + 1], pos[at + 2]}),
                        GltfFromGame(v->m_X, v->m_Y, v->m_Z), "physical point " + std::to_string(k)))
            break;
    }
    std::size_t physicalTriangles = 0;
    for (const tinygltf::Primitive& p : mesh.primitives) {
        EXPECT_EQ(MaterialName(m, p.material).rfind("type=", 0), 0u);
        physicalTriangles += Indices(m, p.indices).size() / 3;
    }
    EXPECT_EQ(physicalTriangles, static_cast<std::size_t>(keep.m_Triangles.GetCount()));

    std::vector<std::string> lineNames;
    for (std::size_t i = 1; i < keepMeshes.size(); ++i)
        lineNames.push_back(m.nodes[static_cast<std::size_t>(keepMeshes[i].node)].name);
    EXPECT_EQ(lineNames,
              (std::vector<std::string>{"Left Wall", "Racing Line", "Overtaking Line", "Back Markers Line",
                                        "Right Wall", "Pit Left Wall", "Pit Best Line", "Pit Right Wall", "Boundary"}));
    const tinygltf::Mesh& racing =
        m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(keepMeshes[2].node)].mesh)];
    // Lines as Blender brings them back: distinct positions joined by
    // segments.
    const CGltfIdentity::LineLayout layout =
        CGltfIdentity::LayOutLine(CGltfExport::LinePoints(*keep.GetLine(CBfpKeep::kRacingLine)),
                                  CGltfIdentity::StripSegments(keep.GetLine(CBfpKeep::kRacingLine)->GetCount()));
    EXPECT_EQ(racing.primitives[0].mode, TINYGLTF_MODE_LINE);
    EXPECT_EQ(Floats(m, racing.primitives[0].attributes.at("POSITION")).size(), layout.vertices.size() * 3);
    EXPECT_EQ(Indices(m, racing.primitives[0].indices).size(), layout.segments.size() * 2);
    const tinygltf::Mesh& boundary =
        m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(keepMeshes.back().node)].mesh)];
    EXPECT_EQ(boundary.primitives[0].mode, TINYGLTF_MODE_LINE);
    EXPECT_EQ(Indices(m, boundary.primitives[0].indices).size(),
              static_cast<std::size_t>(keep.m_WallItems.GetCount()) * 2);
}

// Which material each polygon gets: its texture when the archives have it
// (any case), the texture before it when its index is past the table, else
// its own colour; images shared between meshes, meshes between placements;
// hidden models, empty sub-objects and polygons with a corner past the
// vertices left out; names made valid text.
TEST(CGltfExportTest, MaterialsTexturesAndPlacementsOfAHandMadeTrack)
{
    CBfp bfp(nullptr);
    auto* hidden = new CM3d(nullptr, 1);
    AddPolygon(AddSub(hidden, "HIDDEN", 3), 0, 1, 2, 0, {1, 1, 1});
    CModelBytes::AddPlacing(hidden, 0, 1, 0, 0, 0);
    hidden->m_Visible = false;
    bfp.m_Models.Add(hidden);

    auto* model = new CM3d(nullptr, 2);
    SetTextures(model, {"grass1", "NOPE", "road1"});
    CM3dSubObject* a = AddSub(model, "H\xE9\x01", 4);
    struct Poly {
        int p1, p2, p3, texture;
        std::array<int, 3> rgb;
    };
    const Poly polys[] = {
        {0, 1, 2, 0, {1, 2, 3}},     // grass1: GRASS1 of the archive
        {1, 2, 3, 7, {4, 5, 6}},     // past the table: still GRASS1
        {0, 2, 3, 1, {255, 128, 0}}, // NOPE is in no archive: its colour
        {0, 1, 3, 9, {10, 20, 30}},  // past the table after a missing one: its colour
        {3, 2, 1, 2, {7, 8, 9}},     // road1: ROAD1
        {0, 1, 9, 0, {1, 2, 3}},     // a corner past the vertices: left out
    };
    for (const Poly& p : polys)
        AddPolygon(a, p.p1, p.p2, p.p3, p.texture, p.rgb);
    AddPolygon(AddSub(model, "B", 3), 0, 1, 2, 0, {1, 1, 1});
    AddSub(model, "C", 2); // vertices, no polygons
    AddSub(model, "D", 0); // nothing at all
    CModelBytes::AddPlacing(model, 0, 2, 10, 20, 30);
    CModelBytes::AddPlacing(model, 0, 1, 0, 0, 0);
    CModelBytes::AddPlacing(model, 2, 2, -5, 0, 0);
    bfp.m_Models.Add(model);

    CTextureArchives textures;
    textures.Add(MakeArchive({{"GRASS1", 2, 2}, {"ROAD1", 1, 2}}));

    std::vector<std::uint8_t> glb;
    std::string error;
    CGltfExport::Summary summary;
    CGltfExport exporter(bfp, &textures, nullptr);
    exporter.SetSceneName("Hand");
    exporter.SetSources({"Hand.bfp", "fnv1a64:0123456789abcdef:10"}, {});
    ASSERT_TRUE(exporter.Serialize(glb, &error, &summary)) << error;
    tinygltf::Model m;
    ASSERT_TRUE(ReadBack(glb, m, error)) << error;

    EXPECT_EQ(summary.missingTextures, std::vector<std::string>{"NOPE"});
    EXPECT_EQ(m.scenes[0].name, "Hand");
    std::vector<MeshNode> placed;
    Walk(m, m.scenes[0].nodes[0], Identity(), placed);
    std::vector<std::string> names;
    for (const MeshNode& n : placed)
        names.push_back(m.nodes[static_cast<std::size_t>(n.node)].name);
    EXPECT_EQ(names, (std::vector<std::string>{"H\xC3\xA9?", "B", "H\xC3\xA9?", "C"}));
    ASSERT_EQ(placed.size(), 4u);
    const tinygltf::Node& first = m.nodes[static_cast<std::size_t>(placed[0].node)];
    EXPECT_EQ(first.mesh, m.nodes[static_cast<std::size_t>(placed[2].node)].mesh) << "one mesh for both placements";
    EXPECT_EQ(first.translation, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(m.meshes.size(), 3u);

    // A's primitives: one per material, in the order of first use.
    const tinygltf::Mesh& meshA = m.meshes[static_cast<std::size_t>(first.mesh)];
    std::vector<std::pair<std::string, std::size_t>> groups;
    for (const tinygltf::Primitive& p : meshA.primitives)
        groups.emplace_back(MaterialName(m, p.material), Indices(m, p.indices).size() / 3);
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                          {"GRASS1", 2}, {"R255G128B0", 1}, {"R10G20B30", 1}, {"ROAD1", 1}}));
    const std::vector<double> uv = Floats(m, meshA.primitives[0].attributes.at("TEXCOORD_0"));
    EXPECT_EQ(uv, (std::vector<double>{0, 1, 16384 / 65535.f, 49151 / 65535.f, 32768 / 65535.f, 32767 / 65535.f,
                                       49152 / 65535.f, 16383 / 65535.f}));

    // The ids the import finds things by: every vertex's (record index,
    // key) in TEXCOORD_1, keys counted over every sub-object (the hidden
    // model's too); extras on nodes, meshes and the scene.
    const std::vector<double> ids = Floats(m, meshA.primitives[0].attributes.at("TEXCOORD_1"));
    EXPECT_EQ(ids, (std::vector<double>{0, 4, 1, 4, 2, 4, 3, 4}));
    auto zelka = [](const tinygltf::Value& extras) { return extras.Get("zelka"); };
    const tinygltf::Value node = zelka(first.extras);
    EXPECT_EQ(node.Get("model").GetNumberAsInt(), 1);
    EXPECT_EQ(node.Get("block").GetNumberAsInt(), 0);
    EXPECT_EQ(node.Get("sub").GetNumberAsInt(), 0);
    EXPECT_EQ(node.Get("key").GetNumberAsInt(), 4);
    EXPECT_EQ(zelka(meshA.extras).Get("key").GetNumberAsInt(), 4);
    const tinygltf::Value scene = zelka(m.scenes[0].extras);
    EXPECT_EQ(scene.Get("format").GetNumberAsInt(), CGltfIdentity::kFormatVersion);
    EXPECT_EQ(scene.Get("bigfile").Get("name").Get<std::string>(), "Hand.bfp");
    EXPECT_EQ(scene.Get("bigfile").Get("digest").Get<std::string>(), "fnv1a64:0123456789abcdef:10");
    EXPECT_FALSE(scene.Has("keep"));

    // B shares GRASS1; C keeps its vertices as points.
    const tinygltf::Mesh& meshB =
        m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(placed[1].node)].mesh)];
    EXPECT_EQ(meshB.primitives[0].material, meshA.primitives[0].material);
    const tinygltf::Mesh& meshC =
        m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(placed[3].node)].mesh)];
    ASSERT_EQ(meshC.primitives.size(), 1u);
    EXPECT_EQ(meshC.primitives[0].mode, TINYGLTF_MODE_POINTS);
    EXPECT_EQ(Floats(m, meshC.primitives[0].attributes.at("POSITION")).size(), 6u);

    // Colours as linear factors of the program's sRGB colours.
    const tinygltf::Material& orange = m.materials[static_cast<std::size_t>(meshA.primitives[1].material)];
    const std::vector<double>& f = orange.pbrMetallicRoughness.baseColorFactor;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    EXPECT_NEAR(f[1], 0.2158, 1e-4);
    EXPECT_DOUBLE_EQ(f[2], 0.0);
    EXPECT_EQ(orange.pbrMetallicRoughness.baseColorTexture.index, -1);

    // Two images; GRASS1's top row is the archive's last stored row.
    ASSERT_EQ(m.images.size(), 2u);
    const tinygltf::Image* grass = ImageOf(m, meshA.primitives[0].material);
    ASSERT_TRUE(grass);
    EXPECT_EQ(grass->name, "GRASS1");
    EXPECT_EQ(grass->mimeType, "image/png");
    EXPECT_EQ(Pixel(*grass, 0, 0), (std::array<int, 3>{30, 2, 200}));
    EXPECT_EQ(Pixel(*grass, 1, 1), (std::array<int, 3>{20, 1, 200}));
}

// The keep file's parts: surface types as materials (a type without a colour
// in grey), triangles with a corner past the points left out, a line ends
// at its gap point, a one-point line and wall items past the boundary's
// points left out; a keep file without data adds nothing.
TEST(CGltfExportTest, KeepMeshLinesAndBoundary)
{
    CBfp bfp(nullptr);
    CBfpKeep keep;
    for (int i = 0; i < 4; ++i)
        keep.m_Points.Add(new CVertex(i, 10 + i, 100 + i));
    struct Tri {
        int p1, p2, p3, type;
    };
    for (const Tri& t : {Tri{0, 1, 2, 1}, Tri{1, 2, 3, 7}, Tri{0, 2, 3, 1}, Tri{0, 1, 9, 1}}) {
        auto* p = new CPolygon();
        p->m_P1 = static_cast<std::uint16_t>(t.p1);
        p->m_P2 = static_cast<std::uint16_t>(t.p2);
        p->m_P3 = static_cast<std::uint16_t>(t.p3);
        p->m_SurfaceType = static_cast<std::uint16_t>(t.type);
        keep.m_Triangles.Add(p);
    }
    auto line = [&keep](const std::vector<Vec>& points) {
        auto* w = new CWall();
        for (const Vec& p : points) {
            auto* v = new CVertex(p[0], p[1], 0);
            v->m_U = static_cast<std::int32_t>(p[2]);
            w->m_Points.Add(v);
        }
        keep.m_Lines.Add(w);
    };
    line({{0, 0, 0}, {5, 5, 0}, {9, -1.0, -1}, {7, 7, 0}}); // ends at the gap
    line({{1, 1, 0}});                                      // one point
    line({{0, 1, 0}, {1, 2, 0}, {2, 3, 0}});
    auto* wall = new CWall();
    for (int i = 0; i < 3; ++i)
        wall->m_Points.Add(new CVertex(i, -i, 0));
    keep.m_Walls.Add(wall);
    for (auto [from, to] : {std::pair{0, 1}, std::pair{1, 5}, std::pair{2, 0}}) {
        auto* item = new CWallItem(&keep);
        item->m_From = from;
        item->m_To = to;
        keep.m_WallItems.Add(item);
    }

    std::vector<std::uint8_t> glb;
    std::string error;
    CGltfExport::Summary summary;
    ASSERT_TRUE(CGltfExport(bfp, nullptr, &keep).Serialize(glb, &error, &summary)) << error;
    tinygltf::Model m;
    ASSERT_TRUE(ReadBack(glb, m, error)) << error;
    EXPECT_EQ(summary.physicalTriangles, 3);
    EXPECT_EQ(summary.lines, 3);

    const int physical = FindNode(m, "Physical Data");
    ASSERT_GE(physical, 0);
    const tinygltf::Mesh& mesh = m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(physical)].mesh)];
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> groups;
    for (const tinygltf::Primitive& p : mesh.primitives)
        groups.emplace_back(MaterialName(m, p.material), Indices(m, p.indices));
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::vector<std::uint32_t>>>{{"type=1", {0, 1, 2, 0, 2, 3}},
                                                                                       {"type=7", {1, 2, 3}}}));
    const std::vector<double>& grey =
        m.materials[static_cast<std::size_t>(mesh.primitives[1].material)].pbrMetallicRoughness.baseColorFactor;
    EXPECT_NEAR(grey[0], CGltfExport::LinearFromSrgb(0.5), 1e-6);

    std::vector<std::pair<std::string, std::size_t>> lines;
    const int group = FindNode(m, "AI Data");
    ASSERT_GE(group, 0);
    for (int child : m.nodes[static_cast<std::size_t>(group)].children) {
        const tinygltf::Mesh& l = m.meshes[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(child)].mesh)];
        const tinygltf::Primitive& p = l.primitives[0];
        lines.emplace_back(m.nodes[static_cast<std::size_t>(child)].name,
                           p.indices >= 0 ? Indices(m, p.indices).size()
                                          : Floats(m, p.attributes.at("POSITION")).size() / 3);
    }
    // Indices of the segments. Left Wall: the two points before the gap;
    // Overtaking Line: three points; Boundary: two segments.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::size_t>>{
                         {"Left Wall", 2}, {"Overtaking Line", 4}, {"Boundary", 4}}));

    CBfpKeep empty;
    ASSERT_TRUE(CGltfExport(bfp, nullptr, &empty).Serialize(glb, &error)) << error;
    m = tinygltf::Model();
    ASSERT_TRUE(ReadBack(glb, m, error)) << error;
    EXPECT_EQ(FindNode(m, "Keep"), -1);
    EXPECT_EQ(m.nodes.size(), 1u);
}

// Written through a temporary file: the file has the serialized bytes and
// nothing else is left; a file that cannot be written says so and leaves
// nothing.
TEST(CGltfExportTest, WritesThroughATemporaryFile)
{
    CBfp bfp(nullptr);
    auto* model = new CM3d(nullptr, 1);
    AddPolygon(AddSub(model, "S", 3), 0, 1, 2, 0, {9, 9, 9});
    CModelBytes::AddPlacing(model, 0, 1, 1, 2, 3);
    bfp.m_Models.Add(model);
    CGltfExport exporter(bfp, nullptr, nullptr);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(exporter.Serialize(bytes, &error)) << error;

    CTestFiles files;
    const std::string path = files.Path("out.glb");
    CTestFiles::Write(path, {'o', 'l', 'd'});
    ASSERT_TRUE(exporter.Write(path, &error)) << error;
    EXPECT_EQ(CTestFiles::Read(path), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Dir()), {}), 1);

    const std::string bad = files.Path("missing/out.glb");
    EXPECT_FALSE(exporter.Write(bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(files.Path("missing")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Dir()), {}), 1);
}
