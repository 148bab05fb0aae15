/*
 * Tests the OBJ export of CBfp. Hidden models are skipped, and each sub-object gets a "g" line and
 * its vertices offset by its placing. Faces come under a usemtl named from the polygon colour,
 * with vertex numbers counted from 1 across the whole output. The first test builds models by hand
 * to pin down the exact lines, the second checks that numbers keep a dot under a German numeric
 * locale, and the third compares the face count for a synthetic track with the polygons of its
 * placed sub-objects.
 */
#include "CBfp.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CSynthGame.h"
#include "CTestFiles.h"
#include "CVertex.h"

#include "CModelBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <sstream>

namespace {

// Adds a sub-object whose vertex i lies at (i, 0.5 i, -0.125 i), whose faces are all coloured
// (255, 128, 0), and whose counts match what was added.
CM3dSubObject* AddSub(CM3d* model, int vertices, std::vector<std::array<int, 3>> faces)
{
    const char name[12] = "SUB";
    CM3dSubObject* sub = new CM3dSubObject(model, nullptr, name);
    for (int i = 0; i < vertices; ++i)
        sub->m_Vertices.Add(new CVertex(i, 0.5 * i, -0.125 * i));
    for (const auto& f : faces) {
        CPolygon* p = new CPolygon();
        p->m_P1 = static_cast<std::uint16_t>(f[0]);
        p->m_P2 = static_cast<std::uint16_t>(f[1]);
        p->m_P3 = static_cast<std::uint16_t>(f[2]);
        p->m_Col1[0] = 255;
        p->m_Col1[1] = 128;
        p->m_Col1[2] = 0;
        sub->m_Polygons.Add(p);
    }
    sub->m_VertexCount = static_cast<std::uint16_t>(vertices);
    sub->m_PolygonCount = static_cast<std::uint16_t>(faces.size());
    model->m_SubObjects.Add(sub);
    return sub;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace

TEST(CObjExportTest, NumbersVerticesAcrossSubObjectsAndWritesTriangles)
{
    CBfp bfp(nullptr);
    CM3d* hidden = new CM3d(nullptr, 1);
    AddSub(hidden, 4, {{0, 1, 2}});
    CModelBytes::AddPlacing(hidden, 0, 1, 0, 0, 0);
    hidden->m_Visible = false;
    CM3d* model = new CM3d(nullptr, 2);
    AddSub(model, 10, {{0, 1, 2}});
    AddSub(model, 3, {{2, 1, 0}, {0, 1, 7}}); // the second face points past the vertices
    AddSub(model, 1, {});
    CModelBytes::AddPlacing(model, 0, 2, 100, 200, 300);
    CModelBytes::AddPlacing(model, 2, 5, -1, 0, 0); // places the third sub-object; the rest are missing
    bfp.m_Models.Add(hidden);
    bfp.m_Models.Add(model);

    int faces = 0;
    // Returns the OBJ text and stores the number of faces written in faces.
    std::vector<std::string> lines = Lines(bfp.ExportObj(&faces));
    EXPECT_EQ(faces, 2);
    // The hidden model gives nothing. The first sub-object gives "g", 10 vertices, "g", usemtl and
    // one face. The second gives "g", 3 vertices, "g", usemtl and one face, since its out-of-range
    // face is dropped. The third gives "g", one vertex and "g": 24 lines in all.
    ASSERT_EQ(lines.size(), 1u + 10 + 1 + 2 + 1 + 3 + 1 + 2 + 1 + 1 + 1);
    EXPECT_EQ(lines[0], "g");
    EXPECT_EQ(lines[1], "v 100.00 200.00 300.00");
    // Vertex 1 moved by (100, 200, 300): 0.5 + 200 = 200.50, and 300 - 0.125 = 299.875, printed
    // with two decimals.
    EXPECT_EQ(lines[2], "v 101.00 200.50 299.88");
    EXPECT_EQ(lines[11], "g");
    EXPECT_EQ(lines[12], "usemtl R255G128B0");
    EXPECT_EQ(lines[13], "f 1 2 3");
    EXPECT_EQ(lines[14], "g");
    EXPECT_EQ(lines[18], "g");
    EXPECT_EQ(lines[19], "usemtl R255G128B0");
    // The second sub-object's vertices follow the first ten, so face (2, 1, 0) becomes 13 12 11.
    EXPECT_EQ(lines[20], "f 13 12 11");
    EXPECT_EQ(lines[21], "g");
    // The third sub-object's single vertex at the origin is moved by its placing to -1.
    EXPECT_EQ(lines[22], "v -1.00 0.00 0.00");
    EXPECT_EQ(lines[23], "g");
}

TEST(CObjExportTest, NumbersIgnoreTheCLocale)
{
    CBfp bfp(nullptr);
    CM3d* model = new CM3d(nullptr, 1);
    AddSub(model, 2, {});
    CModelBytes::AddPlacing(model, 0, 1, 0, 0, 0);
    bfp.m_Models.Add(model);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // If the German locale is not installed, the export runs under whatever numeric locale was
    // already set.
    bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    std::string text = bfp.ExportObj();
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Vertex 1 of the sub-object must be written with dots; the message notes whether the German
    // locale was active.
    EXPECT_NE(text.find("v 1.00 0.50 -0.12\n"), std::string::npos) << (german ? "with a German locale" : "");
}

TEST(CObjExportTest, SyntheticTrackWritesEveryPlacedPolygon)
{
    CBfp bfp(nullptr);
    ASSERT_TRUE(bfp.Load(CSynthGame::TrackFile(CTestFiles::SharedGame(), "Demo")));
    long long expected = 0;
    // Counts the polygons of every placed sub-object in each block of each model.
    for (int m = 0; m < bfp.GetModelCount(); ++m) {
        CM3d* model = bfp.GetModel(m);
        for (int b = 0; b < model->m_Blocks.GetCount(); ++b)
            for (CM3dSubObject* sub : model->m_Blocks.At<CM3dInfo>(b)->GetPlacedSubObjects())
                expected += sub->m_Polygons.GetCount();
    }
    CTestFiles files;
    int faces = 0;
    std::string error;
    // This form writes the export to a file, reports any failure in error and returns the face
    // count.
    ASSERT_TRUE(bfp.ExportObj(files.Path("test.obj"), &error, &faces)) << error;
    EXPECT_EQ(faces, expected);
    EXPECT_GT(faces, 0);
}
