// The glTF import without Blender: the small synthetic track's own export,
// changed the way an editor of glTF files (or a damaged file) would change
// it. What Blender itself does to the files is checked by tests/cli/blender.sh.
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGltfExport.h"
#include "CGlbFile.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CGltfImportSummary.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CSynthGame.h"
#include "CTestFiles.h"
#include "CVertex.h"
#include "CWall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Glb = CGlbFile;
using Point = CGltfIdentity::Point;

// The vertices of a line's mesh given another order, the way Blender 4.x
// and 5.x give them back: vertex i becomes vertex (count - 1 - i + 7) mod
// count, its edges the same edges.
void Reorder(Glb& g, const std::string& node)
{
    const Json& primitive = g.MeshOf(node)["primitives"][0];
    const int position = primitive["attributes"]["POSITION"].get<int>();
    const std::size_t n = g.json["accessors"][position]["count"].get<std::size_t>();
    auto to = [n](std::size_t i) { return (n - 1 - i + 7) % n; };
    std::vector<float> xyz(n * 3);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            xyz[to(i) * 3 + k] = g.FloatAt(position, i, k);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            g.FloatAt(position, i, k) = xyz[i * 3 + k];
    const Json& a = g.json["accessors"][primitive["indices"].get<int>()];
    const Json& v = g.json["bufferViews"][a["bufferView"].get<int>()];
    const std::size_t first = v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
    const int type = a["componentType"].get<int>();
    const std::size_t size = type == 5121 ? 1 : type == 5123 ? 2 : 4;
    for (std::size_t e = 0; e < a["count"].get<std::size_t>(); ++e) {
        std::uint32_t index = 0;
        std::memcpy(&index, &g.bin[first + e * size], size);
        index = static_cast<std::uint32_t>(to(index));
        std::memcpy(&g.bin[first + e * size], &index, size);
    }
}

class CGltfImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string game = CTestFiles::SharedGame();
        m_TrackBytes = CTestFiles::Read(CSynthGame::TrackFile(game, "Demo"));
        m_KeepBytes = CTestFiles::Read(CSynthGame::KeepFile(game, "Demo"));
        Load();
        CGltfExport exporter(*m_Track, nullptr, m_Keep.get());
        exporter.SetSources({"Demo.bfp", CGltfIdentity::Digest(m_TrackBytes)},
                            {"Demo_Keep.bfp", CGltfIdentity::Digest(m_KeepBytes)});
        std::string error;
        ASSERT_TRUE(exporter.Serialize(m_Glb, &error)) << error;
    }

    void Load()
    {
        m_Track = std::make_unique<CBfp>(nullptr);
        m_Track->LoadFromBuffer(m_TrackBytes);
        m_Keep = std::make_unique<CBfpKeep>();
        m_Keep->LoadFromBuffer(m_KeepBytes);
    }

    // Reads glb into fresh objects; the error, empty when read.
    std::string Import(const std::vector<std::uint8_t>& glb, bool force = false)
    {
        Load();
        m_Import = std::make_unique<CGltfImport>(*m_Track, m_Keep.get());
        m_Import->SetSourceDigests(CGltfIdentity::Digest(m_TrackBytes), CGltfIdentity::Digest(m_KeepBytes));
        m_Import->SetForce(force);
        std::string error;
        if (!m_Import->Read(glb.data(), glb.size(), &error))
            return error.empty() ? "(no reason)" : error;
        return {};
    }

    CM3dSubObject* Sub(int model, int sub) const
    {
        return m_Track->GetModel(model)->m_SubObjects.At<CM3dSubObject>(sub);
    }

    std::vector<std::uint8_t> m_TrackBytes, m_KeepBytes, m_Glb;
    std::unique_ptr<CBfp> m_Track;
    std::unique_ptr<CBfpKeep> m_Keep;
    std::unique_ptr<CGltfImport> m_Import;
};

// The export read straight back changes nothing, byte for byte.
TEST_F(CGltfImportTest, OwnExportChangesNothing)
{
    ASSERT_EQ(Import(m_Glb), "");
    m_Import->Apply();
    EXPECT_FALSE(m_Import->GetSummary().TrackChanged());
    EXPECT_FALSE(m_Import->GetSummary().KeepChanged());
    EXPECT_EQ(m_Track->Serialize(), m_TrackBytes);
    EXPECT_EQ(m_Keep->Serialize(), m_KeepBytes);
}

// The rounding rule: a value that converts back to the stored integer keeps
// the stored bytes; another is stored as the nearest 1/65535; an object's
// position as the nearest whole unit.
TEST_F(CGltfImportTest, RoundingOfMovedValues)
{
    Glb g = Glb::Parse(m_Glb);
    // HILL0's vertex 12 is at (0, 0, -1).
    const int position = g.MeshOf("HILL0")["primitives"][0]["attributes"]["POSITION"].get<int>();
    ASSERT_EQ(g.FloatAt(position, 12, 0), 0.f);
    g.FloatAt(position, 12, 0) = 1e-6f; // below half of 1/65535
    g.FloatAt(position, 12, 1) = 0.25f; // 16383.75 / 65535
    g.json["nodes"][g.Node("TREE0")]["translation"][0] = 560.4;
    g.json["nodes"][g.Node("TREE0")]["translation"][1] = 51.6;
    ASSERT_EQ(Import(g.Pack()), "");
    const CGltfImport::Summary& s = m_Import->GetSummary();
    EXPECT_EQ(s.verticesMoved, 1);
    EXPECT_EQ(s.objectsMoved, std::vector<std::string>{"TREE0 (Trees/TREE0, block 1)"});
    m_Import->Apply();
    const CVertex* v = Sub(0, 0)->m_Vertices.At<CVertex>(12);
    EXPECT_EQ(v->m_X, 0.0);
    EXPECT_EQ(v->m_Y, 0.25f);
    const CM3dInfo* block = m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1);
    EXPECT_EQ(block->GetX(), 560);
    EXPECT_EQ(block->GetY(), 52);
    // Only those bytes: the record's y (16384) and the block's y.
    const std::vector<std::uint8_t> out = m_Track->Serialize();
    ASSERT_EQ(out.size(), m_TrackBytes.size());
    int differing = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        differing += out[i] != m_TrackBytes[i];
    EXPECT_LE(differing, 4 + 2);
}

// Faces removed and added, undone and done again: Revert gives back the
// very bytes, Apply again the same result as the first time.
TEST_F(CGltfImportTest, FacesComeAndGoAndRevertGivesTheBytesBack)
{
    Glb g = Glb::Parse(m_Glb);
    Json& primitive = g.MeshOf("HILL0")["primitives"][0];
    const Json& a = g.json["accessors"][primitive["indices"].get<int>()];
    const Json& v = g.json["bufferViews"][a["bufferView"].get<int>()];
    ASSERT_EQ(a["componentType"], 5123);
    const std::size_t last = v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0)) +
                             (a["count"].get<std::size_t>() - 3) * 2;
    // The last triangle (18, 24, 23) becomes (0, 1, 2), a face of its own.
    const std::uint16_t face[3] = {0, 1, 2};
    std::memcpy(&g.bin[last], face, 6);
    ASSERT_EQ(Import(g.Pack()), "");
    EXPECT_EQ(m_Import->GetSummary().facesRemoved, 1);
    EXPECT_EQ(m_Import->GetSummary().facesAdded, 1);
    m_Import->Apply();
    CM3dSubObject* hill = Sub(0, 0);
    ASSERT_EQ(hill->m_Polygons.GetCount(), 32);
    const CPolygon* added = hill->m_Polygons.At<CPolygon>(31);
    EXPECT_EQ(std::vector<int>({added->m_P1, added->m_P2, added->m_P3}), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(added->m_Texture, hill->m_Polygons.At<CPolygon>(0)->m_Texture) << "fields of the same material";
    const std::vector<std::uint8_t> applied = m_Track->Serialize();
    EXPECT_NE(applied, m_TrackBytes);
    m_Import->Revert();
    EXPECT_EQ(m_Track->Serialize(), m_TrackBytes);
    m_Import->Apply();
    EXPECT_EQ(m_Track->Serialize(), applied);
}

// Lines as Blender merges them: one vertex per position (a closed line's
// ends, repeated points), no repeated segment and none from a position to
// itself, vertices sorted by position.
TEST(CGltfIdentityTest, LineLayout)
{
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::vector<int> pointVertex;
        std::size_t segments;
    };
    const Point a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{-1, 5, 0};
    const Case cases[] = {
        {"open", {c, a, b}, {2, 0, 1}, 2},
        {"closed", {a, b, c, a}, {0, 1, 2, 0}, 3},
        {"repeated point", {a, b, b, b, c}, {0, 1, 1, 1, 2}, 2},
        {"there and back", {a, b, a, b, d}, {1, 2, 1, 2, 0}, 2},
        {"one position", {a, a}, {-1, -1}, 0},
    };
    for (const Case& t : cases) {
        const CGltfIdentity::LineLayout layout =
            CGltfIdentity::LayOutLine(t.points, CGltfIdentity::StripSegments(static_cast<int>(t.points.size())));
        EXPECT_EQ(layout.pointVertex, t.pointVertex) << t.what;
        EXPECT_EQ(layout.segments.size(), t.segments) << t.what;
        EXPECT_TRUE(std::is_sorted(layout.vertices.begin(), layout.vertices.end())) << t.what;
    }
    EXPECT_EQ(CGltfIdentity::WithoutBlenderSuffix("HOUSE0.001"), "HOUSE0");
    EXPECT_EQ(CGltfIdentity::WithoutBlenderSuffix("A.B"), "A.B");
    EXPECT_EQ(CGltfIdentity::WithoutBlenderSuffix("X.0001"), "X.0001");
}

// Everything the import refuses: nothing changes, and the message says what
// is wrong and what to do.
TEST_F(CGltfImportTest, Refusals)
{
    struct Case {
        const char* what;
        std::function<void(Glb&)> change;
        const char* message; // part of the message
    };
    auto positions = [](Glb& g, const char* node) {
        return g.MeshOf(node)["primitives"][0]["attributes"]["POSITION"].get<int>();
    };
    const Case cases[] = {
        {"another big file",
         [](Glb& g) { g.json["scenes"][0]["extras"]["zelka"]["bigfile"]["digest"] = "fnv1a64:0:1"; },
         "exported from another big file (Demo.bfp, or it has changed since): its digest differs"},
        {"another keep file", [](Glb& g) { g.json["scenes"][0]["extras"]["zelka"]["keep"]["digest"] = "x"; },
         "exported with another keep file"},
        {"extras not exported",
         [](Glb& g) {
             g.json["scenes"][0].erase("extras");
             for (Json& n : g.json["nodes"])
                 n.erase("extras");
         },
         "Include > Custom Properties on (export_extras=True)"},
        {"node extras not exported",
         [](Glb& g) {
             for (Json& n : g.json["nodes"])
                 n.erase("extras");
         },
         "no ids of this program's export on its objects"},
        {"UVs not exported", [](Glb& g) { g.MeshOf("HILL0")["primitives"][0]["attributes"].erase("TEXCOORD_1"); },
         "Scenery/HILL0 has no vertex ids (TEXCOORD_1)"},
        {"Draco", [](Glb& g) { g.json["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "uses KHR_draco_mesh_compression, which the import cannot read"},
        {"GPU instancing, not required", [](Glb& g) { g.json["extensionsUsed"].push_back("EXT_mesh_gpu_instancing"); },
         "uses EXT_mesh_gpu_instancing, which the import cannot read"},
        {"quantized", [&](Glb& g) { g.json["accessors"][positions(g, "HILL0")]["componentType"] = 5122; },
         "quantized data"},
        {"sparse",
         [&](Glb& g) {
             Json& a = g.json["accessors"][positions(g, "HILL0")];
             a["sparse"] = {{"count", 1},
                            {"indices", {{"bufferView", a["bufferView"]}, {"componentType", 5125}}},
                            {"values", {{"bufferView", a["bufferView"]}}}};
         },
         "sparse data"},
        {"triangle strips", [](Glb& g) { g.MeshOf("HILL0")["primitives"][0]["mode"] = 5; }, "strips or fans"},
        {"node pointing nowhere", [](Glb& g) { g.json["nodes"][g.Node("HILL0")]["extras"]["zelka"]["model"] = 99; },
         "the ids of \"HILL0\" point nowhere"},
        {"vertex pointing nowhere",
         [&](Glb& g) {
             const int ids = g.MeshOf("HILL0")["primitives"][0]["attributes"]["TEXCOORD_1"].get<int>();
             g.FloatAt(ids, 3, 0) = 999;
         },
         "Scenery/HILL0 has a vertex with the id (999, 3), which points nowhere"},
        {"vertex id past any int",
         [&](Glb& g) {
             const int ids = g.MeshOf("HILL0")["primitives"][0]["attributes"]["TEXCOORD_1"].get<int>();
             g.FloatAt(ids, 3, 0) = 1e33f;
         },
         "Scenery/HILL0 has a vertex with the id (1e+33, 3), which points nowhere"},
        {"a vertex moved past the range", [&](Glb& g) { g.FloatAt(positions(g, "HILL0"), 0, 0) = 1e30f; },
         "Scenery/HILL0 has a vertex at (1e+30, "},
        {"a vertex moved just past the range", [&](Glb& g) { g.FloatAt(positions(g, "HILL0"), 0, 2) = -40000.f; },
         "-40000), outside the range of the game's coordinates (-32768 to 32768)"},
        {"a vertex at NaN", [&](Glb& g) { g.FloatAt(positions(g, "ROAD0"), 1, 1) = std::nanf(""); },
         "which is not a position (a broken file)"},
        {"a physical point past the range", [&](Glb& g) { g.FloatAt(positions(g, "Physical Data"), 0, 0) = 40000.f; },
         "the physical mesh has a vertex at (40000, "},
        {"a line point past the range", [&](Glb& g) { g.FloatAt(positions(g, "Racing Line"), 5, 1) = 1e30f; },
         "the line \"Racing Line\" has a vertex at ("},
        {"vertex of another object",
         [&](Glb& g) {
             const int ids = g.MeshOf("HILL0")["primitives"][0]["attributes"]["TEXCOORD_1"].get<int>();
             g.FloatAt(ids, 3, 1) = 4;
         },
         "another object joined to it"},
        {"rotated object",
         [](Glb& g) {
             g.json["nodes"][g.Node("ROAD0")]["rotation"] = {0, 0.3826834, 0, 0.9238795};
         },
         "ROAD0 (Road/ROAD0) was rotated or scaled in Blender"},
        {"scaled object",
         [](Glb& g) {
             g.json["nodes"][g.Node("ROAD0")]["scale"] = {2, 2, 2};
         },
         "ROAD0 (Road/ROAD0) was rotated or scaled in Blender"},
        {"out of range",
         [](Glb& g) {
             g.json["nodes"][g.Node("ROAD0")]["translation"] = {40000, 0, 0};
         },
         "ROAD0 (Road/ROAD0) was moved to (40000, 0, 0), outside the range"},
        {"a group moved",
         [](Glb& g) {
             g.json["nodes"][g.Node("Road")]["translation"] = {1, 0, 0};
         },
         "the group \"Road\" was moved"},
        {"a line point more",
         [&](Glb& g) {
             Json& a =
                 g.json["accessors"][g.MeshOf("Racing Line")["primitives"][0]["attributes"]["POSITION"].get<int>()];
             a["count"] = a["count"].get<int>() + 1;
         },
         "the line \"Racing Line\" has 201 points in the glTF, 200 in the keep file"},
        {"a line joined otherwise",
         [&](Glb& g) {
             const int indices = g.MeshOf("Racing Line")["primitives"][0]["indices"].get<int>();
             const Json& a = g.json["accessors"][indices];
             const Json& v = g.json["bufferViews"][a["bufferView"].get<int>()];
             const std::size_t at = v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
             g.bin[at] = 5; // the first segment now starts at another point
         },
         "came back with its points joined differently"},
        {"U/V outside the texture",
         [&](Glb& g) {
             const int uv = g.MeshOf("ROAD0")["primitives"][0]["attributes"]["TEXCOORD_0"].get<int>();
             g.FloatAt(uv, 2, 0) = 1.5f;
         },
         "Road/ROAD0: a U/V of 1.5 lies outside 0 to 1"},
        {"too many vertices",
         [&](Glb& g) {
             // 70000 new vertices of their own (in the range of positions) in one
             // triangle list.
             const std::size_t n = 69999, start = (g.bin.size() + 3) & ~std::size_t(3);
             g.bin.resize(start + n * 12 + n * 8 + n * 4);
             for (std::size_t i = 0; i < n; ++i) {
                 const float xyz[3] = {static_cast<float>(i % 1000), static_cast<float>(i / 1000), 2.f};
                 std::memcpy(&g.bin[start + i * 12], xyz, 12);
                 const std::uint32_t index = static_cast<std::uint32_t>(i);
                 std::memcpy(&g.bin[start + n * 20 + i * 4], &index, 4);
             }
             Json& views = g.json["bufferViews"];
             const int v0 = static_cast<int>(views.size());
             views.push_back({{"buffer", 0}, {"byteOffset", start}, {"byteLength", n * 12}});
             views.push_back({{"buffer", 0}, {"byteOffset", start + n * 12}, {"byteLength", n * 8}});
             views.push_back({{"buffer", 0}, {"byteOffset", start + n * 20}, {"byteLength", n * 4}});
             Json& acc = g.json["accessors"];
             const int a0 = static_cast<int>(acc.size());
             acc.push_back({{"bufferView", v0}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}});
             acc.push_back({{"bufferView", v0 + 1}, {"componentType", 5126}, {"count", n}, {"type", "VEC2"}});
             acc.push_back({{"bufferView", v0 + 2}, {"componentType", 5125}, {"count", n}, {"type", "SCALAR"}});
             g.MeshOf("HILL0")["primitives"].push_back(
                 {{"attributes", {{"POSITION", a0}, {"TEXCOORD_0", a0 + 1}, {"TEXCOORD_1", a0 + 1}}},
                  {"indices", a0 + 2}});
         },
         "Scenery/HILL0 would have 70024 vertices; a sub-object holds at most 65535"},
        {"no track ids, other extras",
         [](Glb& g) {
             g.json["scenes"][0].erase("extras");
             for (const char* list : {"nodes", "meshes"})
                 for (Json& n : g.json[list])
                     n.erase("extras");
             g.json["nodes"][0]["extras"] = {{"Blender", 1}};
         },
         "the glTF is not an export of this program: it has no track ids at all"},
        {"no extras at all",
         [](Glb& g) {
             g.json["scenes"][0].erase("extras");
             for (const char* list : {"nodes", "meshes"})
                 for (Json& n : g.json[list])
                     n.erase("extras");
         },
         "it is not an export of this program, or Blender wrote it without Include > Custom Properties"},
        {"an object placed three times, rotated",
         [](Glb& g) {
             g.json["nodes"][g.Node("HOUSE0")]["rotation"] = {0, 0.3826834, 0, 0.9238795};
         },
         "HOUSE0 (Objects/HOUSE0, block 1) was rotated or scaled in Blender; the game places models by position only: "
         "clear the object's rotation and scale (Alt+R, Alt+S) and turn or size the model in Edit Mode instead "
         "(select all, then R or S). Its mesh is used by 3 objects"},
        {"a separated part",
         [](Glb& g) {
             // A second HILL0 with a mesh of the first triangle only.
             Json part = g.MeshOf("HILL0");
             Json& accessors = g.json["accessors"];
             Json indices = accessors[part["primitives"][0]["indices"].get<int>()];
             indices["count"] = 3;
             accessors.push_back(indices);
             part["primitives"] = Json::array({part["primitives"][0]});
             part["primitives"][0]["indices"] = accessors.size() - 1;
             g.json["meshes"].push_back(part);
             Json copy = g.json["nodes"][g.Node("HILL0")];
             copy["name"] = "HILL0.001";
             copy["mesh"] = g.json["meshes"].size() - 1;
             g.json["nodes"].push_back(copy);
             g.json["nodes"][g.Node("Scenery")]["children"].push_back(g.json["nodes"].size() - 1);
         },
         "Scenery/HILL0 is in the glTF in parts, \"HILL0\" and \"HILL0.001\" (separated in Blender?): join them "
         "back into one object (select both, Ctrl+J)"},
        {"an outside file",
         [](Glb& g) {
             g.json["buffers"].push_back({{"uri", "/etc/passwd"}, {"byteLength", 10}});
         },
         "names an outside file"},
    };
    for (const Case& t : cases) {
        Glb g = Glb::Parse(m_Glb);
        t.change(g);
        const std::string error = Import(g.Pack());
        EXPECT_NE(error.find(t.message), std::string::npos) << t.what << ": " << error;
        m_Import->Apply(); // nothing to apply
        EXPECT_EQ(m_Track->Serialize(), m_TrackBytes) << t.what;
        EXPECT_EQ(m_Keep->Serialize(), m_KeepBytes) << t.what;
    }

    // Files that are no .glb, or cut short.
    const std::vector<std::uint8_t> cut(m_Glb.begin(), m_Glb.begin() + static_cast<long>(m_Glb.size() / 2));
    const std::string cutError = Import(cut);
    EXPECT_NE(cutError.find("not a readable .glb (broken or cut short?)"), std::string::npos) << cutError;
    EXPECT_NE(cutError.back(), '.') << "a clause the caller goes on from: " << cutError;
    const std::vector<std::uint8_t> text = {'{', '}', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(Import(text), "not a binary glTF (.glb) file");

    // --force goes on with a file of another digest.
    Glb g = Glb::Parse(m_Glb);
    g.json["scenes"][0]["extras"]["zelka"]["bigfile"]["digest"] = "fnv1a64:0:1";
    EXPECT_EQ(Import(g.Pack(), true), "");
}

// Objects deleted in Blender are kept and named; objects whose extras were
// lost are found by their name without Blender's ".001".
TEST_F(CGltfImportTest, DeletedObjectsAreKeptAndNamesAreAFallBack)
{
    Glb g = Glb::Parse(m_Glb);
    Json& scenery = g.json["nodes"][g.Node("Scenery")];
    scenery["children"] = Json::array(); // HILL0 deleted
    Json& road = g.json["nodes"][g.Node("ROAD1")];
    road.erase("extras");
    road["name"] = "ROAD1.004";
    road["translation"] = {0, 7, 0};
    ASSERT_EQ(Import(g.Pack()), "");
    const CGltfImport::Summary& s = m_Import->GetSummary();
    EXPECT_EQ(s.objectsMissing, std::vector<std::string>{"Scenery/HILL0"});
    EXPECT_EQ(s.objectsMoved, std::vector<std::string>{"ROAD1.004 (Road/ROAD1)"});
    EXPECT_NE(m_Import->SummaryText("Demo.bfp", "Demo_Keep.bfp")
                  .find("not in the glTF (deleted in Blender?), kept as they are: Scenery/HILL0"),
              std::string::npos);
}

// The names a question lists: the first few, then how many more.
TEST(CGltfImportSummary, QuestionLinesAreBounded)
{
    const std::vector<std::string> three = {"Objects/HOUSE0 (block 1)", "Objects/HOUSE0 (block 2)", "Trees/TREE0"};
    EXPECT_EQ(CGltfImportSummary::Lines(three, 3), "\nObjects/HOUSE0 (block 1)\nObjects/HOUSE0 (block 2)\nTrees/TREE0");
    EXPECT_EQ(CGltfImportSummary::Lines(three, 1), "\nObjects/HOUSE0 (block 1)\n... and 2 more");
    EXPECT_EQ(CGltfImportSummary::Lines({}, 30), "");
    const std::vector<std::string> many(10030, "Objects/HOUSE0");
    const std::string lines = CGltfImportSummary::Lines(many, 30);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 31);
    EXPECT_NE(lines.find("\n... and 10,000 more"), std::string::npos);
}

// Blender's export with "+Y Up" off writes its own axes: every position
// and translation as (x, -z, y); the root keeps its turn. Taken back as the
// file meant it, with a note.
TEST_F(CGltfImportTest, ZUpExportIsTurnedBack)
{
    Glb g = Glb::Parse(m_Glb);
    std::set<int> turned;
    for (Json& mesh : g.json["meshes"])
        for (Json& p : mesh["primitives"]) {
            const int a = p["attributes"]["POSITION"].get<int>();
            if (!turned.insert(a).second)
                continue;
            for (std::size_t i = 0; i < g.json["accessors"][a]["count"].get<std::size_t>(); ++i) {
                const float y = g.FloatAt(a, i, 1), z = g.FloatAt(a, i, 2);
                g.FloatAt(a, i, 1) = -z;
                g.FloatAt(a, i, 2) = y;
            }
        }
    for (Json& n : g.json["nodes"])
        if (n.contains("translation")) {
            const Json t = n["translation"];
            n["translation"] = {t[0], -t[2].get<double>(), t[1]};
        }
    g.json["nodes"][g.Node("TREE0")]["translation"][0] =
        g.json["nodes"][g.Node("TREE0")]["translation"][0].get<double>() + 5;
    ASSERT_EQ(Import(g.Pack()), "");
    const CGltfImport::Summary& s = m_Import->GetSummary();
    EXPECT_EQ(s.objectsMoved, std::vector<std::string>{"TREE0 (Trees/TREE0, block 1)"});
    EXPECT_TRUE(s.objectsChanged.empty());
    EXPECT_FALSE(s.KeepChanged());
    EXPECT_NE(m_Import->SummaryText("Demo.bfp", "Demo_Keep.bfp")
                  .find("note: the glTF was exported with +Y Up off (Z up); its axes were turned back"),
              std::string::npos);
    const int x = m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1)->GetX();
    m_Import->Apply();
    EXPECT_EQ(m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1)->GetX(), x + 5);
    EXPECT_EQ(m_Keep->Serialize(), m_KeepBytes);
}

// "Limit to Selected Objects": no root and no groups, the root's turn in
// each node. Its nodes are placed all the same; the objects not in it are
// kept, and the summary says why they are missing.
TEST_F(CGltfImportTest, SelectionWithoutRootIsPlacedByWholeTransforms)
{
    Glb g = Glb::Parse(m_Glb);
    const int tree = g.Node("TREE0"), hill = g.Node("HILL0");
    const double s = 0.70710678118654752440;
    for (int n : {tree, hill}) {
        Json& node = g.json["nodes"][n];
        std::vector<double> t = node.value("translation", std::vector<double>{0, 0, 0});
        if (n == tree)
            t[0] += 5;
        node["translation"] = {t[0], t[2], -t[1]};
        node["rotation"] = {-s, 0, 0, s};
    }
    g.json["scenes"][0]["nodes"] = {tree, hill};
    ASSERT_EQ(Import(g.Pack()), "");
    const CGltfImport::Summary& sum = m_Import->GetSummary();
    EXPECT_EQ(sum.objectsMoved, std::vector<std::string>{"TREE0 (Trees/TREE0, block 1)"});
    EXPECT_EQ(sum.verticesMoved, 0);
    EXPECT_TRUE(sum.onlySelected);
    const std::string text = m_Import->SummaryText("Demo.bfp", "Demo_Keep.bfp");
    EXPECT_NE(text.find("not in the glTF (it holds only the objects selected in Blender, Limit to Selected Objects), "
                        "kept as they are: Road/ROAD0"),
              std::string::npos)
        << text;
}

// A face turned over and faces given another material are in the glTF but
// not imported: named, never "no changes".
TEST_F(CGltfImportTest, FlippedFacesAndMaterialChangesAreNamed)
{
    Glb g = Glb::Parse(m_Glb);
    const Json& primitive = g.MeshOf("HILL0")["primitives"][0];
    const Json& a = g.json["accessors"][primitive["indices"].get<int>()];
    const Json& v = g.json["bufferViews"][a["bufferView"].get<int>()];
    const std::size_t first = v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
    std::swap(g.bin[first], g.bin[first + 2]); // the first triangle's corners 1 and 2 (below 256)
    std::swap(g.bin[first + 1], g.bin[first + 3]);
    g.MeshOf("ROAD0")["primitives"][0]["material"] = g.MeshOf("HILL0")["primitives"][0]["material"];
    ASSERT_EQ(Import(g.Pack()), "");
    EXPECT_FALSE(m_Import->GetSummary().TrackChanged());
    const std::string text = m_Import->SummaryText("Demo.bfp", "Demo_Keep.bfp");
    EXPECT_EQ(text.rfind("Demo.bfp: no changes imported\n", 0), 0u) << text;
    EXPECT_NE(text.find("not imported: 1 face flipped in Scenery/HILL0, material changed on Road/ROAD0 ("),
              std::string::npos)
        << text;
}

// Lines come back with their vertices in another order (Blender 4.x and
// 5.x): found by their positions and edges, so that an unedited line
// changes nothing, a moved point comes back exactly, a line moved as a
// whole comes back moved, and a line joined otherwise is still refused.
TEST_F(CGltfImportTest, LinesInAnotherOrder)
{
    struct Case {
        const char* what;
        const char* line;
        std::function<void(Glb&, int position)> change; // after the reordering
        int moved;                                      // line points moved
        const char* refusal;                            // part of the refusal; nullptr when imported
    };
    const Case cases[] = {
        {"unedited", "Racing Line", [](Glb&, int) {}, 0, nullptr},
        {"unedited boundary", "Boundary", [](Glb&, int) {}, 0, nullptr},
        {"unedited wall", "Left Wall", [](Glb&, int) {}, 0, nullptr},
        {"one point moved", "Racing Line", [](Glb& g, int a) { g.FloatAt(a, 3, 0) += 1.5f; }, 1, nullptr},
        {"two neighbours moved", "Boundary",
         [](Glb& g, int a) {
             g.FloatAt(a, 0, 0) += 2.f;
             g.FloatAt(a, 1, 1) -= 2.f;
         },
         2, nullptr},
        {"every point moved", "Racing Line",
         [](Glb& g, int a) {
             for (std::size_t i = 0; i < g.json["accessors"][a]["count"].get<std::size_t>(); ++i)
                 g.FloatAt(a, i, 0) += 3.f;
         },
         200, nullptr},
        {"every point moved", "Boundary",
         [](Glb& g, int a) {
             for (std::size_t i = 0; i < g.json["accessors"][a]["count"].get<std::size_t>(); ++i)
                 g.FloatAt(a, i, 1) -= 0.5f;
         },
         -1, nullptr},
        {"two points swapped", "Racing Line",
         [](Glb& g, int a) {
             for (std::size_t k = 0; k < 3; ++k)
                 std::swap(g.FloatAt(a, 10, k), g.FloatAt(a, 50, k));
         },
         0, "came back with its points joined differently"},
    };
    for (const Case& t : cases) {
        Glb g = Glb::Parse(m_Glb);
        Reorder(g, t.line);
        const int position = g.MeshOf(t.line)["primitives"][0]["attributes"]["POSITION"].get<int>();
        std::vector<float> xyz;
        t.change(g, position);
        for (std::size_t i = 0; i < g.json["accessors"][position]["count"].get<std::size_t>(); ++i)
            xyz.insert(xyz.end(), {g.FloatAt(position, i, 0), g.FloatAt(position, i, 1)});
        const std::string error = Import(g.Pack());
        if (t.refusal) {
            EXPECT_NE(error.find(t.refusal), std::string::npos) << t.what << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << t.what;
        if (t.moved >= 0)
            EXPECT_EQ(m_Import->GetSummary().linePointsMoved, t.moved) << t.what;
        else
            EXPECT_GT(m_Import->GetSummary().linePointsMoved, 0) << t.what;
        m_Import->Apply();
        if (t.moved == 0) {
            EXPECT_EQ(m_Keep->Serialize(), m_KeepBytes) << t.what;
            continue;
        }
        // Each point of the line is now at a position of the glTF's.
        const CWall* line = m_Keep->GetLine(CBfpKeep::kRacingLine);
        if (std::string(t.line) == "Boundary")
            line = m_Keep->m_Walls.At<CWall>(0);
        int unmatched = 0;
        for (int i = 0; i < line->m_Points.GetCount(); ++i) {
            const CVertex* p = line->m_Points.At<CVertex>(i);
            bool found = false;
            for (std::size_t v = 0; v + 1 < xyz.size() && !found; v += 2)
                found = static_cast<float>(p->m_X) == xyz[v] && static_cast<float>(p->m_Y) == xyz[v + 1];
            unmatched += !found;
        }
        EXPECT_EQ(unmatched, 0) << t.what;
    }
}

// A forced import of an export older than the track: the objects whose
// values it sets back are named (each object's record in the export against
// the track as it is); an object edited only in Blender is not.
TEST_F(CGltfImportTest, ForcedOlderExportNamesWhatItSetsBack)
{
    CM3dSubObject* road = Sub(1, 0);
    ASSERT_EQ(road->GetName(), "ROAD0");
    road->m_Vertices.At<CVertex>(0)->m_X += 2;
    CM3dInfo* tree = m_Track->GetModel(6)->m_Blocks.At<CM3dInfo>(1);
    tree->SetValue(CM3dInfo::kX, tree->GetX() + 3);
    m_Keep->m_Points.At<CVertex>(7)->m_Z += 1;
    // A point of the racing line moved since: the line is still found.
    CVertex* point = m_Keep->GetLine(CBfpKeep::kRacingLine)->m_Points.At<CVertex>(20);
    const double pointX = point->m_X;
    point->m_X += 4;
    m_TrackBytes = m_Track->Serialize();
    m_KeepBytes = m_Keep->Serialize();

    Glb g = Glb::Parse(m_Glb);
    const int position = g.MeshOf("HILL0")["primitives"][0]["attributes"]["POSITION"].get<int>();
    g.FloatAt(position, 12, 1) = 0.25f;
    EXPECT_NE(Import(g.Pack()).find("its digest differs"), std::string::npos);
    EXPECT_TRUE(m_Import->DigestsDiffer());
    ASSERT_EQ(Import(g.Pack(), true), "");
    EXPECT_EQ(m_Import->GetSummary().changedSince,
              (std::vector<std::string>{"TREE0 (Trees/TREE0, block 1)", "Road/ROAD0", "Physical Data", "Racing Line"}));
    EXPECT_NE(m_Import->SummaryText("Demo.bfp", "Demo_Keep.bfp")
                  .find("changed since the export, now set to the glTF's values (their later edits are undone): "
                        "TREE0 (Trees/TREE0, block 1), Road/ROAD0, Physical Data, Racing Line\n"),
              std::string::npos);
    m_Import->Apply();
    // Set back to the exported position (stored to the nearest 1/65535).
    EXPECT_EQ(static_cast<float>(m_Keep->GetLine(CBfpKeep::kRacingLine)->m_Points.At<CVertex>(20)->m_X),
              static_cast<float>(pointX));
}

} // namespace
