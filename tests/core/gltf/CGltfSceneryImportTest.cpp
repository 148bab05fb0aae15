// What a modder adds to and takes off a track in Blender, without Blender:
// copies of objects (new blocks), deleted objects (removed on request), and
// the size words that follow the counts they describe.
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CGlbFile.h"
#include "CGltfExport.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CGltfPlan.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CVertex.h"
#include "CSynthGame.h"
#include "CTestFiles.h"
#include "CText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Glb = CGlbFile;
using Strings = std::vector<std::string>;

// Index of the Objects group's model in GetModel. The tests take its blocks as four before any
// additions: block 0, which the new blocks hang under, and blocks 1 to 3.
constexpr int kObjects = 2; // the model of HOUSE0, placed by blocks 1 to 3

// Every test parses m_Glb, edits its JSON the way Blender would, packs it, and reads it with
// Import against m_TrackBytes. Most then call ApplyAndCheck. m_TrackBytes is also the baseline
// that Revert must give back byte for byte.
class CGltfSceneryImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string game = CTestFiles::SharedGame();
        // The Demo track of the shared test game. Its bytes are kept so each Import can start a
        // fresh track from them.
        m_TrackBytes = CTestFiles::Read(CSynthGame::TrackFile(game, "Demo"));
        // Exported from the same bytes Import loads later, so the digest written into the glb
        // matches the one Import passes to SetSourceDigests.
        m_Glb = Export(m_TrackBytes);
    }

    // Loads the bytes into a track of its own and serializes a glb whose source is named Demo.bfp
    // with the digest of exactly these bytes. The same digest is what Import and ApplyAndCheck
    // give the reader.
    static std::vector<std::uint8_t> Export(const std::vector<std::uint8_t>& trackBytes)
    {
        CBfp track(nullptr);
        track.LoadFromBuffer(trackBytes);
        CGltfExport exporter(track, nullptr, nullptr);
        exporter.SetSources({"Demo.bfp", CGltfIdentity::Digest(trackBytes)}, {});
        std::vector<std::uint8_t> glb;
        std::string error;
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. On failure, whatever Serialize left in glb is returned and the later
        // steps fail on it.
        EXPECT_TRUE(exporter.Serialize(glb, &error)) << error;
        return glb;
    }

    // The track changed before the export: change(track), then exported.
    void ChangeTrack(const std::function<void(CBfp&)>& change)
    {
        // A separate track object, so the change never touches m_Track or an import in progress.
        CBfp track(nullptr);
        track.LoadFromBuffer(m_TrackBytes);
        change(track);
        // Both members are replaced. Later imports and the revert check in ApplyAndCheck then
        // compare against the changed track, and the glb carries that track's digest.
        m_TrackBytes = track.Serialize();
        m_Glb = Export(m_TrackBytes);
    }

    // Reads glb into a fresh track; the error, empty when read.
    std::string Import(const std::vector<std::uint8_t>& glb, bool deleteMissing = false)
    {
        // A new track and reader on every call, so an Apply from an earlier case never carries
        // over. Both stay in members so that GetSummary, Apply and Model work after the call
        // returns.
        m_Track = std::make_unique<CBfp>(nullptr);
        m_Track->LoadFromBuffer(m_TrackBytes);
        m_Import = std::make_unique<CGltfImport>(*m_Track, nullptr);
        m_Import->SetSourceDigests(CGltfIdentity::Digest(m_TrackBytes), "");
        // Defaults to false: objects missing from the glb are only reported, not removed.
        m_Import->SetDeleteMissing(deleteMissing);
        std::string error;
        // On failure m_Track still holds the unchanged load, which the refusal test compares with
        // m_TrackBytes.
        if (!m_Import->Read(glb.data(), glb.size(), &error))
            return error.empty() ? "(no reason)" : error;
        return {};
    }

    // Applied, reverted (the very bytes back) and applied again; then the
    // result exported and its own export imported: no changes, byte for
    // byte. The result's bytes.
    std::vector<std::uint8_t> ApplyAndCheck()
    {
        m_Import->Apply();
        // The applied bytes are kept to compare against after the revert and the second apply.
        const std::vector<std::uint8_t> applied = m_Track->Serialize();
        // Revert must undo every change of Apply, down to the sizes and counts rewritten in the
        // track's bytes.
        m_Import->Revert();
        EXPECT_EQ(m_Track->Serialize(), m_TrackBytes) << "revert";
        // A second Apply after Revert must give the same bytes as the first, so Apply keeps no
        // state that changes between runs.
        m_Import->Apply();
        EXPECT_EQ(m_Track->Serialize(), applied) << "apply again";
        // The applied track is exported anew and read into a second track, leaving m_Track at the
        // applied state for the caller's checks.
        const std::vector<std::uint8_t> glb = Export(applied);
        CBfp again(nullptr);
        again.LoadFromBuffer(applied);
        CGltfImport second(again, nullptr);
        second.SetSourceDigests(CGltfIdentity::Digest(applied), "");
        std::string error;
        EXPECT_TRUE(second.Read(glb.data(), glb.size(), &error)) << error;
        // The fresh export of the result, read back, must report no track change and nothing
        // missing. New blocks and objects must therefore come out carrying ids that the reader
        // matches.
        EXPECT_FALSE(second.GetSummary().TrackChanged());
        EXPECT_TRUE(second.GetSummary().objectsMissing.empty());
        second.Apply();
        // Applying that no-change import must leave the bytes exactly as they were.
        EXPECT_EQ(again.Serialize(), applied) << "second round trip";
        return applied;
    }

    // A copy of node (Shift+D: a mesh of its own, the same data; Alt+D: the
    // same mesh) named name at translation t, under the same group.
    static void Copy(Glb& g, int node, const std::string& name, const std::vector<double>& t, bool linked)
    {
        // The node's JSON is copied whole, extras included, so the copy carries the same ids as
        // the original and the reader takes it as another placement of the same object.
        Json copy = g.json["nodes"][node];
        copy["name"] = name;
        copy["translation"] = t;
        // Unlinked: a new mesh entry is appended, a JSON copy that still points at the same
        // accessors, so only the mesh index differs from the original.
        if (!linked) {
            g.json["meshes"].push_back(g.json["meshes"][copy["mesh"].get<int>()]);
            copy["mesh"] = g.json["meshes"].size() - 1;
        }
        g.json["nodes"].push_back(copy);
        // Always appended to the Objects node's children, whichever group node sits under.
        g.json["nodes"][g.Node("Objects")]["children"].push_back(g.json["nodes"].size() - 1);
    }

    // Valid only after Import has created m_Track. It reads the track as the import and any Apply
    // left it.
    CM3d& Model(int m) const { return *m_Track->GetModel(m); }

    std::vector<std::uint8_t> m_TrackBytes, m_Glb;
    std::unique_ptr<CBfp> m_Track;
    std::unique_ptr<CGltfImport> m_Import;
};

// HOUSE0 of block 1 is node 7 at (270, 396, -1) (x, y, z).
TEST_F(CGltfSceneryImportTest, CopiesBecomeNewBlocks)
{
    struct Case {
        const char* what;
        std::function<void(Glb&)> edit;
        Strings added, moved;
        // Empty means the test looks for "  placements added: " followed by the first added entry.
        std::string line = {}; // the summary's line of the placements added, when not the whole list
    };
    // More copies than the summary lists by name: it names ten and counts the rest, so 1012 gives
    // "... and 1,002 more".
    const int many = 1012;
    Strings manyAdded;
    // Copy k sits at (k, 0, 0). The names are zero-padded to four digits below, so name order and
    // k order agree.
    for (int k = 1; k <= many; ++k)
        manyAdded.push_back(CText::Format("Objects/HOUSE0 at (%d, 0, 0)", k));
    std::string firstTen;
    for (int k = 0; k < 10; ++k)
        firstTen += (k ? ", " : "") + manyAdded[static_cast<std::size_t>(k)];
    const Case cases[] = {
        {"Shift+D, the copy moved by +40",
         [](Glb& g) {
             // 40 to the right of the original's x of 270. The original stays in place, so only
             // the copy is reported, as a new placement.
             Copy(g, 7, "HOUSE0.001", {310, 396, -1}, false);
         },
         {"Objects/HOUSE0 at (310, 396, -1)"},
         {}},
        {"Alt+D, the copy first by name: the one at the block's position is the original",
         [](Glb& g) {
             // The original renamed to sort after its copy. The copy at (270, 400, 3) is still
             // reported as the new one, because the node still at the block's position is taken as
             // the original.
             g.json["nodes"][7]["name"] = "HOUSE0.002";
             Copy(g, 7, "HOUSE0.001", {270, 400, 3}, true);
         },
         {"Objects/HOUSE0 at (270, 400, 3)"},
         {}},
        {"both moved: the first by name is the original",
         [](Glb& g) {
             // Neither node is left at the block's position, so the first by name, HOUSE0 (node
             // 7), is the original and reported as moved. The copy's x of 290.4 becomes 290 in the
             // added block.
             Copy(g, 7, "HOUSE0.001", {290.4, 396, -1}, false);
             // Set after Copy, which copied the node with its old translation.
             g.json["nodes"][7]["translation"] = {280, 396, -1};
         },
         {"Objects/HOUSE0 at (290, 396, -1)"},
         {"HOUSE0 (Objects/HOUSE0, block 1)"}},
        {"two copies, in the order of their names",
         [](Glb& g) {
             // Added in name order, not node order: .001 at (-5, 6, 7) comes before .002 at (0, 0,
             // 0), as the expected list shows.
             Copy(g, 7, "HOUSE0.002", {0, 0, 0}, false);
             Copy(g, 7, "HOUSE0.001", {-5, 6, 7}, true);
         },
         {"Objects/HOUSE0 at (-5, 6, 7)", "Objects/HOUSE0 at (0, 0, 0)"},
         {}},
        {"a thousand copies: the summary names ten and counts the others",
         [&](Glb& g) {
             for (int k = 1; k <= many; ++k)
                 Copy(g, 7, CText::Format("HOUSE0.%04d", k), {static_cast<double>(k), 0, 0}, true);
         },
         manyAdded,
         {},
         "  placements added: " + firstTen + " ... and 1,002 more\n"},
    };
    // Each case starts from the unedited export in m_Glb and a fresh track made by Import.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = Glb::Parse(m_Glb);
        c.edit(g);
        // ASSERT ends the whole test on the first failing case, not just that case.
        ASSERT_EQ(Import(g.Pack()), "");
        const CGltfImport::Summary& s = m_Import->GetSummary();
        EXPECT_EQ(s.placementsAdded, c.added);
        EXPECT_EQ(s.objectsMoved, c.moved);
        EXPECT_TRUE(s.objectsMissing.empty());
        EXPECT_NE(
            m_Import->SummaryText("Demo.bfp", "").find(c.line.empty() ? "  placements added: " + c.added[0] : c.line),
            std::string::npos);
        const std::vector<std::uint8_t> out = ApplyAndCheck();
        // The new blocks after the last, copies of block 1 but for x, y and z.
        const std::size_t n = c.added.size();
        // Block 1 of m_Track after ApplyAndCheck. Its values, but for the position, are what each
        // new block must copy.
        const CM3dInfo& original = *Model(kObjects).m_Blocks.At<CM3dInfo>(1);
        // The four blocks the track had, then one per copy, e.g. 1016 for the thousand copies.
        ASSERT_EQ(Model(kObjects).m_Blocks.GetCount(), static_cast<int>(4 + n));
        // Each new block adds exactly one record of block 1's length to the file, and nothing else
        // grows.
        EXPECT_EQ(out.size(), m_TrackBytes.size() + n * static_cast<std::size_t>(original.m_RecordLength));
        CBfp read(nullptr);
        // The output bytes are read back, so the checks see what was written, not just the objects
        // in memory.
        read.LoadFromBuffer(out);
        for (std::size_t k = 0; k < n; ++k) {
            // The new blocks follow the old last block, 3, in the order of the summary's list.
            const CM3dInfo& copy = *read.GetModel(kObjects)->m_Blocks.At<CM3dInfo>(static_cast<int>(4 + k));
            std::vector<int> want = original.m_Values;
            want[CM3dInfo::kX] = copy.GetX();
            want[CM3dInfo::kY] = copy.GetY();
            want[CM3dInfo::kZ] = copy.GetZ();
            EXPECT_EQ(copy.m_Values, want);
            // Every new block hangs under block 0 of the read-back model.
            EXPECT_EQ(copy.m_Parent, read.GetModel(kObjects)->m_Blocks.At<CM3dInfo>(0));
            // The summary lists the placements at the positions the written blocks hold, in the
            // same order.
            EXPECT_EQ(s.placementsAdded[k],
                      CText::Format("Objects/HOUSE0 at (%d, %d, %d)", copy.GetX(), copy.GetY(), copy.GetZ()));
        }
    }
}

// All of HILL0's faces separated (Blender's P > Selection with all
// selected): a new object HILL0.001 with its mesh and ids, moved by d; HILL0
// keeps its ids and no mesh.
static void SeparateAll(Glb& g, const std::vector<double>& d)
{
    const int hill = g.Node("HILL0");
    Json part = g.json["nodes"][hill];
    part["name"] = "HILL0.001";
    // Nodes without a translation are taken as at the origin, so the offset d applies from (0, 0,
    // 0).
    std::vector<double> t = part.value("translation", std::vector<double>{0, 0, 0});
    for (std::size_t k = 0; k < 3; ++k)
        t[k] += d[k];
    part["translation"] = t;
    // The separated part gets a mesh entry of its own, a copy pointing at the same accessors, so
    // every face moves to it.
    g.json["meshes"].push_back(g.json["meshes"][part["mesh"].get<int>()]);
    part["mesh"] = g.json["meshes"].size() - 1;
    // HILL0 keeps its node and extras (its ids) but no mesh, which is how Blender exports an
    // object left with no faces.
    g.json["nodes"][hill].erase("mesh");
    g.json["nodes"].push_back(part);
    // Added under the Scenery group, beside HILL0.
    g.json["nodes"][g.Node("Scenery")]["children"].push_back(g.json["nodes"].size() - 1);
}

// The object left without faces is not the object: the one that took its
// faces is (moved, if it was), never a new object beside it.
TEST_F(CGltfSceneryImportTest, AllFacesSeparatedAreTheObject)
{
    struct Case {
        const char* what;
        std::function<void(Glb&)> edit;
        Strings moved, changed;
        // True only when nothing but the object holding the faces changed, so the import is a
        // no-op.
        bool same; // the track's bytes unchanged
    };
    const Case cases[] = {
        {"in place",
         [](Glb& g) {
             SeparateAll(g, {0, 0, 0});
         },
         {},
         {},
         true},
        {"then moved",
         [](Glb& g) {
             // Moved by (5, 2, 0), so the summary reports the object under its new name with the
             // identity it took over.
             SeparateAll(g, {5, 2, 0});
         },
         {"HILL0.001 (Scenery/HILL0)"},
         {},
         false},
        {"then a face deleted",
         [](Glb& g) {
             SeparateAll(g, {0, 0, 0});
             // The indices accessor of the part's first primitive. Three fewer indices drop its
             // last triangle, so the object is reported changed, not moved.
             Json& indices = g.json["accessors"][g.MeshOf("HILL0.001")["primitives"][0]["indices"].get<int>()];
             indices["count"] = indices["count"].get<int>() - 3;
         },
         {},
         {"Scenery/HILL0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = Glb::Parse(m_Glb);
        c.edit(g);
        ASSERT_EQ(Import(g.Pack()), "");
        const CGltfImport::Summary& s = m_Import->GetSummary();
        EXPECT_TRUE(s.objectsAdded.empty());
        EXPECT_TRUE(s.placementsAdded.empty());
        EXPECT_TRUE(s.objectsMissing.empty());
        EXPECT_EQ(s.objectsMoved, c.moved);
        EXPECT_EQ(s.objectsChanged, c.changed);
        // Every case must explain in the summary which node was taken as HILL0.
        EXPECT_NE(
            m_Import->SummaryText("Demo.bfp", "")
                .find("note: \"HILL0\" has no faces left (separated in Blender?), so \"HILL0.001\" is Scenery/HILL0"),
            std::string::npos);
        // Counted after the read but before ApplyAndCheck. Applying must add neither a sub-object
        // nor a block.
        const int subs = Model(0).m_SubObjects.GetCount(), blocks = Model(0).m_Blocks.GetCount();
        const std::vector<std::uint8_t> out = ApplyAndCheck();
        // Only the in-place case leaves every byte as exported.
        EXPECT_EQ(out == m_TrackBytes, c.same);
        EXPECT_EQ(Model(0).m_SubObjects.GetCount(), subs);
        EXPECT_EQ(Model(0).m_Blocks.GetCount(), blocks);
    }
}

// A new mesh in Blender: a copy of HOUSE0's with no ids (a new object made
// there has none either) named name at translation t under the group.
static int NewMesh(Glb& g, const std::string& name, const std::vector<double>& t, const std::string& group = "Objects")
{
    // Node 7, HOUSE0 of block 1, is the template, so the new mesh has HOUSE0's faces and vertices.
    Json node = g.json["nodes"][7];
    // The node's and the mesh's extras are dropped, so the reader finds no ids and takes the node
    // as a new object. The second texture-coordinate set goes too.
    node.erase("extras");
    node["name"] = name;
    node["translation"] = t;
    Json mesh = g.json["meshes"][node["mesh"].get<int>()];
    mesh.erase("extras");
    for (Json& p : mesh["primitives"])
        p["attributes"].erase("TEXCOORD_1");
    g.json["meshes"].push_back(mesh);
    node["mesh"] = g.json["meshes"].size() - 1;
    g.json["nodes"].push_back(node);
    // The new node's index, which callers use to give it a turn or a size.
    const int at = static_cast<int>(g.json["nodes"].size()) - 1;
    // An empty group puts the node at the scene's root, outside every group.
    if (group.empty())
        g.json["scenes"][0]["nodes"].push_back(at);
    else
        g.json["nodes"][g.Node(group)]["children"].push_back(at);
    return at;
}

// The last mesh's faces given a material named name (added when new).
static void Material(Glb& g, const std::string& name)
{
    // The last material with this name wins. Names are compared exactly here, so "roof1" becomes a
    // new material even when "ROOF1" exists.
    int index = -1;
    for (std::size_t i = 0; i < g.json["materials"].size(); ++i)
        if (g.json["materials"][i]["name"] == name)
            index = static_cast<int>(i);
    if (index < 0) {
        g.json["materials"].push_back({{"name", name}});
        index = static_cast<int>(g.json["materials"].size()) - 1;
    }
    // Acts on the last mesh in the array, so it must follow the Copy or NewMesh that appended it.
    for (Json& p : g.json["meshes"].back()["primitives"])
        p["material"] = index;
}

// The last mesh's positions made its own (a copy of the shared data), so
// that a test can change them alone.
static void OwnPositions(Glb& g)
{
    for (Json& p : g.json["meshes"].back()["primitives"]) {
        Json a = g.json["accessors"][p["attributes"]["POSITION"].get<int>()];
        const int from = p["attributes"]["POSITION"].get<int>();
        // The new data starts at the buffer's end rounded up to a multiple of 4 for float
        // alignment, e.g. 1001 becomes 1004.
        const std::size_t n = a["count"].get<std::size_t>(), start = (g.bin.size() + 3) & ~std::size_t(3);
        std::vector<float> xyz;
        // Read through the old accessor before the buffer is resized.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                xyz.push_back(g.FloatAt(from, i, k));
        // 12 bytes per vertex: three 4-byte floats.
        g.bin.resize(start + n * 12);
        std::memcpy(&g.bin[start], xyz.data(), n * 12);
        // A new view starting at the copied data. The accessor's own byteOffset is erased because
        // it referred to the old view.
        g.json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", start}, {"byteLength", n * 12}});
        a["bufferView"] = g.json["bufferViews"].size() - 1;
        a.erase("byteOffset");
        // A new accessor is appended and the old one left, so other meshes that share it keep the
        // original positions.
        g.json["accessors"].push_back(a);
        p["attributes"]["POSITION"] = g.json["accessors"].size() - 1;
    }
}

// A copy whose mesh was edited and a mesh without ids under a group become
// new sub-objects of the group's model, each placed by a new block.
TEST_F(CGltfSceneryImportTest, NewMeshesBecomeNewObjects)
{
    CBfp original(nullptr);
    original.LoadFromBuffer(m_TrackBytes);
    // The first sub-object of the Objects model, HOUSE0, read from the unchanged bytes, which
    // every new object is compared with.
    const CM3dSubObject& house = *original.GetModel(kObjects)->m_SubObjects.At<CM3dSubObject>(0);
    // A vertex per position and U/V its faces use (the synthetic HOUSE0
    // has loose vertices, and some at one place).
    std::set<std::vector<double>> used;
    // Only the corners faces use are counted. Equal position and U/V count once, so this is the
    // vertex count a new object made from HOUSE0's mesh is expected to report.
    for (int i = 0; i < house.m_Polygons.GetCount(); ++i) {
        const CPolygon& p = *house.m_Polygons.At<CPolygon>(i);
        for (int corner : {p.m_P1, p.m_P2, p.m_P3}) {
            const CVertex& v = *house.m_Vertices.At<CVertex>(corner);
            // Positions are cut to float precision as glTF stores them, so corners that differ
            // only below that count once.
            used.insert({static_cast<float>(v.m_X), static_cast<float>(v.m_Y), static_cast<float>(v.m_Z),
                         static_cast<double>(v.m_U), static_cast<double>(v.m_V)});
        }
    }
    // The parenthesis is left open; each case closes it with the new block's number.
    const std::string counts = CText::Format("(%zu vertices, %d faces", used.size(), house.m_Polygons.GetCount());
    struct Case {
        const char* what;
        std::function<void(Glb&)> edit;
        int model;
        Strings added;
        Strings textures;    // the model's table after
        // An index into the model's texture table after the import.
        int texture;         // of the new faces; -1 as HOUSE0's
        bool remove = false; // deleted objects removed: HOUSE0's node of block 2 is
        Strings notImported = {};
    };
    const Case cases[] = {
        {"Shift+D, then the copy given a texture of another model",
         [](Glb& g) {
             // An unlinked copy given another material is no longer a placement of HOUSE0. It
             // becomes a new object, and GRASS1 is appended to Objects' table as texture 2.
             Copy(g, 7, "HOUSE0.001", {300, 396, -1}, false);
             Material(g, "GRASS1");
         },
         kObjects,
         {"Objects/HOUSE0.001 " + counts + ", new block 4)"},
         {"HOUSE1", "ROOF1", "GRASS1"},
         2},
        {"a new mesh under Objects with a colour of the model",
         [](Glb& g) {
             NewMesh(g, "SHED", {100, 200, 3});
         },
         kObjects,
         {"Objects/SHED " + counts + ", new block 4)"},
         {"HOUSE1", "ROOF1"},
         -1},
        {"a texture the model has, a name taken and a long name",
         [](Glb& g) {
             // The taken name HOUSE0 becomes HOUSE01. "roof1" finds ROOF1 (texture 1) despite its
             // case. "AVeryLongShedName" is cut to its first 11 characters, AVeryLongSh.
             NewMesh(g, "HOUSE0", {1, 2, 3});
             Material(g, "roof1");
             NewMesh(g, "AVeryLongShedName", {4, 5, 6});
         },
         kObjects,
         {"Objects/HOUSE01 " + counts + ", new block 4)", "Objects/AVeryLongSh " + counts + ", new block 5)"},
         {"HOUSE1", "ROOF1"},
         1},
        {"a new mesh under Scenery with a texture of Objects",
         [](Glb& g) {
             // Under Scenery the object joins model 0. HOUSE1, from Objects' table, is appended
             // there as texture 2, and its block is Scenery's block 2.
             NewMesh(g, "SHED", {10, 20, 0}, "Scenery");
             Material(g, "HOUSE1");
         },
         0,
         {"Scenery/SHED " + counts + ", new block 2)"},
         {"GRASS1", "DIRT1", "HOUSE1"},
         2},
        {"a new mesh while a placement is removed: the new block's position after the removal",
         [](Glb& g) {
             NewMesh(g, "SHED", {100, 200, 3});
             // Removing child 8, HOUSE0 of block 2, with deleteMissing set, removes a block first.
             // The new block is then number 3, not 4.
             Json& children = g.json["nodes"][g.Node("Objects")]["children"];
             children.erase(std::find(children.begin(), children.end(), Json(8)));
         },
         kObjects,
         {"Objects/SHED " + counts + ", new block 3)"},
         {"HOUSE1", "ROOF1"},
         -1,
         true},
        {"a mesh beside the groups (Blender's start-up cube) is not imported, and says how it would be",
         [](Glb& g) {
             NewMesh(g, "SHED", {100, 200, 3});
             // At the scene's root, so it is only listed in notImported, with the groups it could
             // be moved under.
             NewMesh(g, "Cube", {0, 0, 0}, "");
         },
         kObjects,
         {"Objects/SHED " + counts + ", new block 4)"},
         {"HOUSE1", "ROOF1"},
         -1,
         false,
         {"object \"Cube\" (not under one of the track's groups, so no model of the track takes it; to add it to the "
          "track as a new object, move it under \"Scenery\", \"Road\", \"Objects\", \"Barriers\", \"Cones\", "
          "\"Walls\", \"Trees\" in Blender's "
          "Outliner and export again)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = Glb::Parse(m_Glb);
        c.edit(g);
        ASSERT_EQ(Import(g.Pack(), c.remove), "");
        const CGltfImport::Summary& s = m_Import->GetSummary();
        EXPECT_EQ(s.objectsAdded, c.added);
        EXPECT_TRUE(s.placementsAdded.empty());
        EXPECT_TRUE(s.objectsMissing.empty());
        // The only removal is the one from the fifth case.
        EXPECT_EQ(s.placementsRemoved.size(), c.remove ? 1u : 0u);
        EXPECT_EQ(s.notImported, c.notImported);
        EXPECT_NE(m_Import->SummaryText("Demo.bfp", "").find("  objects added: " + c.added[0]), std::string::npos);
        const std::vector<std::uint8_t> out = ApplyAndCheck();
        CBfp read(nullptr);
        read.LoadFromBuffer(out);
        const CM3d& model = *read.GetModel(c.model);
        const CM3d& was = *original.GetModel(c.model);
        const int n = static_cast<int>(c.added.size());
        // New sub-objects and their blocks show in both the containers and the model's own count
        // fields; a removal, as a bool, subtracts 0 or 1.
        ASSERT_EQ(model.m_SubObjects.GetCount(), was.m_SubObjects.GetCount() + n);
        ASSERT_EQ(model.m_Blocks.GetCount(), was.m_Blocks.GetCount() + n - c.remove);
        EXPECT_EQ(model.m_SubObjectCount, was.m_SubObjectCount + n);
        EXPECT_EQ(model.m_NumberOfBlocksInM3d, was.m_NumberOfBlocksInM3d + n - c.remove);
        Strings textures;
        for (int i = 0; i < model.GetTextureCount(); ++i)
            textures.push_back(model.GetTextureName(i));
        EXPECT_EQ(textures, c.textures);
        for (int k = 0; k < n; ++k) {
            // New sub-objects follow the existing ones, and their blocks are the model's last n.
            const int at = was.m_SubObjects.GetCount() + k;
            const CM3dSubObject& sub = *model.m_SubObjects.At<CM3dSubObject>(at);
            const CM3dInfo& block = *model.m_Blocks.At<CM3dInfo>(model.m_Blocks.GetCount() - n + k);
            // Placed by its block alone; the block a copy of one of the model's.
            ASSERT_EQ(block.GetPlacedSubObjects(),
                      std::vector<CM3dSubObject*>{model.m_SubObjects.At<CM3dSubObject>(at)});
            EXPECT_EQ(block.m_RecordLength, was.m_Blocks.At<CM3dInfo>(1)->m_RecordLength);
            // The first 14 header words are HOUSE0's.
            EXPECT_EQ(std::vector<std::uint16_t>(sub.m_Header, sub.m_Header + 14),
                      std::vector<std::uint16_t>(house.m_Header, house.m_Header + 14));
            // The two size words together hold the body's size: m_Size the low 16 bits, m_SizeHi
            // the high ones.
            EXPECT_EQ(CGltfPlan::BodySize(sub), static_cast<std::uint32_t>(sub.m_Size | sub.m_SizeHi << 16));
            // The same shape as HOUSE0, each face with the material's texture.
            ASSERT_EQ(sub.m_Polygons.GetCount(), house.m_Polygons.GetCount());
            for (int i = 0; i < sub.m_Polygons.GetCount(); ++i)
                EXPECT_EQ(sub.m_Polygons.At<CPolygon>(i)->m_Texture,
                          c.texture < 0 ? house.m_Polygons.At<CPolygon>(i)->m_Texture : c.texture);
        }
    }
}

// A new mesh is taken as Blender shows it: a turn or size of its object
// (Ctrl+P keeps one as the parent inverse, with Rotation 0 and Scale 1
// shown) goes into its vertices, and a mirroring one turns its faces over.
TEST_F(CGltfSceneryImportTest, NewMeshTurnedOrSizedIsTakenAsSeen)
{
    CBfp original(nullptr);
    original.LoadFromBuffer(m_TrackBytes);
    const CM3dSubObject& house = *original.GetModel(kObjects)->m_SubObjects.At<CM3dSubObject>(0);
    // glTF rotations are (x, y, z, w) quaternions, and (0, 0, h, h) with h = sqrt(0.5) is a
    // quarter turn about z.
    const double half = std::sqrt(0.5);
    struct Case {
        const char* what;
        std::vector<double> rotation, scale;
        std::function<std::array<double, 3>(const CVertex&)> seen;
        bool mirrored;
    };
    const Case cases[] = {
        {"a quarter turn about the height and twice the size",
         {0, 0, half, half},
         {2, 2, 2},
         [](const CVertex& v) {
             // The expected vertex for each of HOUSE0's: a vertex at (1, 0, 0) should come out at
             // (0, 2, 0), doubled and turned.
             return std::array<double, 3>{-2 * v.m_Y, 2 * v.m_X, 2 * v.m_Z};
         },
         false},
        {"mirrored",
         {},
         {-1, 1, 1},
         [](const CVertex& v) {
             // Only the first axis is negated. One negative scale mirrors the faces, so their
             // winding is expected to reverse.
             return std::array<double, 3>{-v.m_X, v.m_Y, v.m_Z};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = Glb::Parse(m_Glb);
        // Placed at (100, 200, 3) in the Objects group, and given the case's turn and size before
        // packing.
        Json& node = g.json["nodes"][NewMesh(g, "SHED", {100, 200, 3})];
        if (!c.rotation.empty())
            node["rotation"] = c.rotation;
        node["scale"] = c.scale;
        ASSERT_EQ(Import(g.Pack()), "");
        CBfp read(nullptr);
        read.LoadFromBuffer(ApplyAndCheck());
        const CM3d& model = *read.GetModel(kObjects);
        const CM3dSubObject& sub = *model.m_SubObjects.At<CM3dSubObject>(model.m_SubObjects.GetCount() - 1);
        const CM3dInfo& block = *model.m_Blocks.At<CM3dInfo>(model.m_Blocks.GetCount() - 1);
        // The block takes the translation alone; the turn and size go into the vertices, not the
        // block.
        EXPECT_EQ((std::array<int, 3>{block.GetX(), block.GetY(), block.GetZ()}), (std::array<int, 3>{100, 200, 3}));
        ASSERT_EQ(sub.m_Polygons.GetCount(), house.m_Polygons.GetCount());
        for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
            const CPolygon& p = *sub.m_Polygons.At<CPolygon>(i);
            const CPolygon& q = *house.m_Polygons.At<CPolygon>(i);
            // Mirroring is expected to swap a face's second and third corners, keeping the first.
            const int was[3] = {q.m_P1, c.mirrored ? q.m_P3 : q.m_P2, c.mirrored ? q.m_P2 : q.m_P3};
            const int now[3] = {p.m_P1, p.m_P2, p.m_P3};
            for (int k = 0; k < 3; ++k) {
                const CVertex& v = *sub.m_Vertices.At<CVertex>(now[k]);
                const std::array<double, 3> want = c.seen(*house.m_Vertices.At<CVertex>(was[k]));
                // A tolerance of 1e-3, as the coordinates pass through floats and a turn.
                EXPECT_NEAR(v.m_X, want[0], 1e-3);
                EXPECT_NEAR(v.m_Y, want[1], 1e-3);
                EXPECT_NEAR(v.m_Z, want[2], 1e-3);
            }
        }
    }
}

// What a new object cannot be, each refused naming it.
TEST_F(CGltfSceneryImportTest, NewObjectsRefused)
{
    struct Case {
        const char* what;
        // Null for cases that need the track as it is.
        std::function<void(CBfp&)> track; // the track changed before the export
        std::function<void(Glb&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"a material that is not the track's", nullptr,
         [](Glb& g) {
             NewMesh(g, "SHED", {0, 0, 0});
             Material(g, "Brick");
         },
         "the object \"SHED\" has the material \"Brick\", which is not a texture of this track"},
        {"a copy given a colour of another model", nullptr,
         [](Glb& g) {
             Copy(g, 7, "HOUSE0.001", {300, 396, -1}, false);
             Material(g, "R70G140B60");
         },
         "\"HOUSE0.001\" (a copy of Objects/HOUSE0) has the material \"R70G140B60\", a colour of another model"},
        {"a new mesh's vertex outside the range", nullptr,
         [](Glb& g) {
             NewMesh(g, "SHED", {0, 0, 0});
             // The positions are made SHED's own first, so the edit below changes SHED alone and
             // not HOUSE0, which shares the data.
             OwnPositions(g);
             // The first vertex's second coordinate set to 40000. The expected error is matched
             // only up to the opening parenthesis of the coordinates.
             g.FloatAt(g.MeshOf("SHED")["primitives"][0]["attributes"]["POSITION"].get<int>(), 0, 1) = 40000.f;
         },
         "the object \"SHED\" has a vertex at ("},
        {"a texture table already full",
         [](CBfp& t) {
             CM3d& m = *t.GetModel(kObjects);
             // Names T<i> are added until the table holds 21, and the count field is set to match.
             // GRASS1, not yet in the table, then finds no room.
             for (int i = m.GetTextureCount(); i < 21; ++i) {
                 const std::string name = CText::Format("T%d", i);
                 CM3d::TextureName n{};
                 // The name array is zero-filled first, so the short names end in zeros.
                 std::copy(name.begin(), name.end(), n.begin());
                 m.m_TextureNames.push_back(n);
             }
             m.m_NumberTextureFiles = 21;
         },
         [](Glb& g) {
             NewMesh(g, "SHED", {0, 0, 0});
             Material(g, "GRASS1");
         },
         "the object \"SHED\": the model Objects has no room for the texture \"GRASS1\""},
        {"a copy outside the range of a position", nullptr,
         [](Glb& g) {
             // The block's x of 270 replaced by 40000, which is refused as outside the range of a
             // position.
             Copy(g, 7, "HOUSE0.001", {40000, 396, -1}, false);
         },
         "\"HOUSE0.001\" (a copy of Objects/HOUSE0) was moved to (40000, 396, -1), outside the range"},
    };
    // ChangeTrack replaces m_TrackBytes and m_Glb, so each case restores both from the unchanged
    // bytes.
    const std::vector<std::uint8_t> plain = m_TrackBytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_TrackBytes = plain;
        m_Glb = Export(plain);
        if (c.track)
            ChangeTrack(c.track);
        Glb g = Glb::Parse(m_Glb);
        c.edit(g);
        const std::string error = Import(g.Pack());
        // Matched as a substring, so the expected text can be the start of a longer message.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused read leaves the track exactly as loaded.
        EXPECT_EQ(m_Track->Serialize(), m_TrackBytes);
    }
}

// Deleted objects are kept unless asked; asked, their blocks go (children
// to their parents) and a sub-object no block places any more with them.
TEST_F(CGltfSceneryImportTest, DeletedObjectsAreRemovedOnRequest)
{
    // Block 3 a child of block 2, to see it re-parented.
    ChangeTrack(
        [](CBfp& track) { track.GetModel(kObjects)->m_Blocks.At<CM3dInfo>(3)->SetValue(CM3dInfo::kParent, 2); });
    struct Case {
        const char* what;
        // HOUSE0's nodes whose extras give these block numbers are dropped from the Objects group.
        std::vector<int> deleted; // HOUSE0's nodes, by block
        bool remove;
        Strings removed, subsRemoved, missing;
        // Value 1 of each block in order: -1 for block 0, otherwise the index of its parent block.
        std::vector<int> parents; // value 1 of the blocks after
    };
    // Without removal, block 2 is only reported missing and the parents stay -1, 0, 0, 2. With
    // removal, block 3 moves to index 2 and takes block 2's parent, 0. Removing all three leaves
    // block 0 alone, and the sub-object goes with its last placement.
    const Case cases[] = {
        {"kept by default", {2}, false, {}, {}, {"Objects/HOUSE0 (block 2)"}, {-1, 0, 0, 2}},
        {"block 2 removed, its child goes to the root", {2}, true, {"Objects/HOUSE0 (block 2)"}, {}, {}, {-1, 0, 0}},
        {"every placement: the sub-object goes too",
         {1, 2, 3},
         true,
         {"Objects/HOUSE0 (block 1)", "Objects/HOUSE0 (block 2)", "Objects/HOUSE0 (block 3)"},
         {"Objects/HOUSE0"},
         {},
         {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Glb g = Glb::Parse(m_Glb);
        Json kept = Json::array();
        for (const Json& child : g.json["nodes"][g.Node("Objects")]["children"]) {
            // Each child's block number is read from the ids the export wrote under extras.
            const int block = g.json["nodes"][child.get<int>()]["extras"]["zelka"]["block"].get<int>();
            if (std::find(c.deleted.begin(), c.deleted.end(), block) == c.deleted.end())
                kept.push_back(child);
        }
        g.json["nodes"][g.Node("Objects")]["children"] = kept;
        ASSERT_EQ(Import(g.Pack(), c.remove), "");
        const CGltfImport::Summary& s = m_Import->GetSummary();
        EXPECT_EQ(s.placementsRemoved, c.removed);
        EXPECT_EQ(s.subObjectsRemoved, c.subsRemoved);
        EXPECT_EQ(s.objectsMissing, c.missing);
        if (!c.removed.empty())
            ApplyAndCheck();
        else
            m_Import->Apply();
        std::vector<int> parents;
        for (int i = 0; i < Model(kObjects).m_Blocks.GetCount(); ++i)
            parents.push_back(Model(kObjects).m_Blocks.At<CM3dInfo>(i)->GetValue(CM3dInfo::kParent));
        EXPECT_EQ(parents, c.parents);
        // HOUSE0 is the model's one sub-object, kept unless a case removes it.
        EXPECT_EQ(Model(kObjects).m_SubObjects.GetCount(), c.subsRemoved.empty() ? 1 : 0);
    }
}

// A file of the selected objects only lacks the others without their being
// deleted: nothing is removed, and the summary says so.
TEST_F(CGltfSceneryImportTest, SelectionOnlyDeletesNothing)
{
    Glb g = Glb::Parse(m_Glb);
    // Blender bakes the root's turn into each node of such a file.
    const double r = 0.70710678118654752440;
    // The scene's root holds node 7 alone, with no group nodes, which is what a file of the
    // selection looks like to the reader.
    g.json["scenes"][0]["nodes"] = {7};
    g.json["nodes"][7]["translation"] = {271, -1, -396};
    g.json["nodes"][7]["rotation"] = {-r, 0, 0, r};
    // Asked to remove missing objects, the reader still removes none, because the file holds only
    // selected objects.
    ASSERT_EQ(Import(g.Pack(), true), "");
    const CGltfImport::Summary& s = m_Import->GetSummary();
    EXPECT_TRUE(s.placementsRemoved.empty());
    // The objects absent from the selection are still listed as missing.
    EXPECT_FALSE(s.objectsMissing.empty());
    EXPECT_NE(m_Import->SummaryText("Demo.bfp", "")
                  .find("note: nothing was deleted: the glTF holds only the objects "
                        "selected in Blender"),
              std::string::npos);
}

// The size words: where they held the body's size (or the model's length)
// they follow a change of the counts; where they held something else they
// stay as read.
TEST_F(CGltfSceneryImportTest, SizeWordsFollowWhereTheyDid)
{
    struct Case {
        const char* what;
        // Nonzero values overwrite the words, so they no longer hold the body's size.
        std::uint16_t size, sizeHi; // 0, 0: as the synthetic track has them, the body's size
        // When false, the word is set to 999, a value that is not the model's length.
        bool lengthWord;            // the model's word at 28 holds its length
        bool sizeFollows;
    };
    const Case cases[] = {
        {"both held the sizes", 0, 0, true, true},
        {"the size words held something else", 1234, 0, true, false},
        {"a high word that does not fit", 0, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's ChangeTrack replaced m_TrackBytes and m_Glb, so both are made again
        // from the shared game.
        SetUp();
        ChangeTrack([&](CBfp& track) {
            CM3d& hills = *track.GetModel(0);
            CM3dSubObject& hill = *hills.m_SubObjects.At<CM3dSubObject>(0);
            if (c.size)
                hill.m_Size = c.size;
            if (c.sizeHi)
                hill.m_SizeHi = c.sizeHi;
            // Either the model's byte length, so the word follows later changes, or 999, so it
            // must stay as read.
            hills.m_OffsetToNextM3D = c.lengthWord ? static_cast<std::int32_t>(CGltfPlan::ModelBytes(hills)) : 999;
        });
        CBfp before(nullptr);
        before.LoadFromBuffer(m_TrackBytes);
        // The sub-object's words and counts from the changed track, before the import.
        const CM3dSubObject& was = *before.GetModel(0)->m_SubObjects.At<CM3dSubObject>(0);
        // The last face of HILL0 deleted.
        Glb g = Glb::Parse(m_Glb);
        Json& indices = g.json["accessors"][g.MeshOf("HILL0")["primitives"][0]["indices"].get<int>()];
        // Three fewer indices drop HILL0's last triangle, the one face the summary must count.
        indices["count"] = indices["count"].get<int>() - 3;
        ASSERT_EQ(Import(g.Pack()), "");
        ASSERT_EQ(m_Import->GetSummary().facesRemoved, 1);
        const std::vector<std::uint8_t> out = ApplyAndCheck();
        CBfp after(nullptr);
        after.LoadFromBuffer(out);
        const CM3dSubObject& hill = *after.GetModel(0)->m_SubObjects.At<CM3dSubObject>(0);
        ASSERT_EQ(hill.m_PolygonCount, was.m_PolygonCount - 1);
        const std::uint32_t body = CGltfPlan::BodySize(hill);
        // Following words split the new body size, e.g. 70000 into a low word of 4464 and a high
        // word of 1. Other words must stay as read.
        EXPECT_EQ(hill.m_Size, c.sizeFollows ? (body & 0xFFFF) : was.m_Size);
        EXPECT_EQ(hill.m_SizeHi, c.sizeFollows ? (body >> 16) : was.m_SizeHi);
        // The model's length word is recomputed from the shrunk model only where it held the
        // length; otherwise it stays 999.
        EXPECT_EQ(after.GetModel(0)->m_OffsetToNextM3D,
                  c.lengthWord ? static_cast<std::int32_t>(CGltfPlan::ModelBytes(*after.GetModel(0))) : 999);
    }
}

} // namespace
