/*
 * Tests for the texture archive CBfa: loading it from bytes or a file, serializing it back byte
 * for byte, building RGBA pictures from the palette, PPM export and import, failure reports,
 * read-in-place archives and lookups across archives. MakeArchive writes archive bytes directly in
 * the layout under test, so the tests do not depend on any writer in the code under test. Services
 * points the core output at a string stream for its lifetime, so tests can check the output
 * window's lines and the CReport messages. Small is the shared 3 x 2 image that most tests start
 * from.
 */
#include "CBfa.h"
#include "CBfaImage.h"
#include "CByteWriter.h"
#include "CFileIO.h"
#include "CCoreServices.h"
#include "CMemoryTree.h"
#include "CReport.h"
#include "CSynthGame.h"
#include "CSynthImages.h"
#include "CTestFiles.h"
#include "CTextureArchives.h"

#include <memory>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

namespace {

// One image as MakeArchive writes it: stored holds w*h palette indexes and no row padding. long0
// and the three words are written as given, and tests read them back through the tree text.
struct TestImage {
    std::string name;
    int w, h;
    std::vector<std::array<int, 3>> palette;
    std::vector<std::uint8_t> stored; // bottom row first
    std::uint32_t long0 = 0;
    int word8 = 0, word10 = 0, word12 = 0;
    // When paletteCount is set, that many entries are written, cycling through palette (i % size);
    // for example, 300 entries are made from 4 colours.
    int paletteCount = -1; // written count; -1: palette.size()
};

// Layout: a u16 image count and a u32 header word, then a 24-byte name slot per image, then per
// image a u32, width, height, three words, the palette count, four bytes per entry and the pixels.
// For Small this is 6 + 24 + 16 + 16 + 6 = 68 bytes.
std::vector<std::uint8_t> MakeArchive(const std::vector<TestImage>& images, std::uint32_t headerWord = 0x1234)
{
    CByteWriter out;
    out.WriteU16(static_cast<int>(images.size()));
    out.WriteU32(headerWord);
    for (const TestImage& im : images) {
        // The name is cut to 24 bytes and zero-filled, so a name of 24 characters or more has no
        // NUL in its slot.
        char entry[24] = {0};
        std::memcpy(entry, im.name.data(), std::min<std::size_t>(im.name.size(), 24));
        out.WriteBytes(entry, 24);
    }
    for (const TestImage& im : images) {
        out.WriteU32(im.long0);
        out.WriteU16(im.w);
        out.WriteU16(im.h);
        out.WriteU16(im.word8);
        out.WriteU16(im.word10);
        out.WriteU16(im.word12);
        int p = im.paletteCount < 0 ? static_cast<int>(im.palette.size()) : im.paletteCount;
        out.WriteU16(p);
        for (int i = 0; i < p; ++i) {
            const auto& c = im.palette[static_cast<std::size_t>(i) % im.palette.size()];
            out.WriteByte(c[0]);
            out.WriteByte(c[1]);
            out.WriteByte(c[2]);
            // The fourth byte of each entry is its index's low byte, so entries with equal colours
            // still differ in the stored bytes.
            out.WriteByte(i & 0xFF);
        }
        out.WriteBytes(im.stored);
    }
    return out.Data();
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// Routes the output window into the test for its lifetime; report takes
// what the archive reports.
class Services {
public:
    // out is destroyed only after the destructor body has cleared the output pointer, so nothing
    // writes into a dead stream; only one Services should exist at a time.
    Services() { CCoreServices::SetOut(&out); }
    ~Services() { CCoreServices::SetOut(nullptr); }
    CReport report;
    std::ostringstream out;
};

// A 3 x 2 image with four distinct colours; entry 3 unused.
TestImage Small()
{
    // The stored bottom row is 0 1 2 and the top row is 2 1 0, so entry 3 is never used.
    return {"Small", 3, 2, {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 40}}, {0, 1, 2, /*top:*/ 2, 1, 0}};
}

} // namespace

// Both the shared small game and the shared large game are tried, each with its track and car
// archive; Serialize must give back exactly the bytes that were loaded.
TEST(CBfaTest, SyntheticArchivesRoundTripByteForByte)
{
    for (bool large : {false, true}) {
        const std::string& dir = CTestFiles::SharedGame(large);
        for (const std::string& path : {CSynthGame::TrackArchive(dir, "Demo"), CSynthGame::CarArchive(dir)}) {
            std::vector<std::uint8_t> data = CTestFiles::Read(path);
            ASSERT_FALSE(data.empty()) << path;
            Services s;
            CBfa bfa;
            EXPECT_TRUE(bfa.LoadFromBuffer(data)) << path;
            EXPECT_EQ(bfa.Serialize(), data) << path;
        }
    }
}

TEST(CBfaTest, LargeTrackArchiveHas64ImagesOf256)
{
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(CSynthImages::MakeTrackArchive(CSynthModels::Size::Large)));
    ASSERT_EQ(bfa.GetImageCount(), 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bfa.GetImage(i)->GetWidth(), 256);
        EXPECT_EQ(bfa.GetImage(i)->GetHeight(), 256);
    }
    for (const std::string& name : CSynthModels::TrackTextureNames())
        EXPECT_NE(bfa.FindImage(name), nullptr) << name;
}

TEST(CBfaTest, ReadsFieldsAndBuildsRgbaTopRowFirst)
{
    TestImage t = Small();
    t.long0 = 77;
    t.word8 = 8;
    t.word10 = 10;
    t.word12 = 12;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({t})));
    EXPECT_EQ(bfa.m_HeaderWord, 0x1234u);
    CBfaImage* im = bfa.GetImage(0);
    EXPECT_EQ(im->GetName(), "Small");
    EXPECT_EQ(im->m_PaletteCount, 4);
    const std::vector<std::uint8_t>& rgba = im->GetRGBA();
    // 3 x 2 pixels at four bytes each gives 24 bytes.
    ASSERT_EQ(rgba.size(), 24u);
    // First RGBA row is the last stored row: indexes 2 1 0.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 12),
              (std::vector<std::uint8_t>{0, 0, 30, 255, 0, 20, 0, 255, 10, 0, 0, 255}));
    // Loading marks used flags from the pixels. Entry 4 lies past the count of 4 yet can still be
    // read, and its red is 0.
    EXPECT_EQ(im->m_Palette[0].used, 1);
    EXPECT_EQ(im->m_Palette[3].used, 0);
    EXPECT_EQ(im->m_Palette[4].red, 0);

    CMemoryTree tree;
    TreeEntry e = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka File x", 2);
    bfa.FillTree(e, tree);
    ASSERT_EQ(tree.GetChildren(e).size(), 1u);
    // The text reads Image[index] name (w h), then long0, the three words and the palette count.
    EXPECT_EQ(tree.GetText(tree.GetChildren(e)[0]), "Image[0] Small (3 2) 77 8 10 12 4");
    EXPECT_EQ(tree.GetImage(tree.GetChildren(e)[0]), 4);
}

TEST(CBfaTest, DirectoryBytesAfterTheNameAreKept)
{
    std::vector<std::uint8_t> data = MakeArchive({Small()});
    // Offset 6 skips the count and header word; "Small" fills bytes 6 to 10 and its NUL is at 11,
    // so byte 26 lies inside the name slot, after the name. It must survive the round trip.
    data[6 + 20] = 0xAB; // after the name's NUL
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(data));
    EXPECT_EQ(bfa.GetImage(0)->GetName(), "Small");
    EXPECT_EQ(bfa.Serialize(), data);
}

TEST(CBfaTest, PaletteOfMoreThan256EntriesIsKeptWhole)
{
    TestImage t = Small();
    // The 300 entries, cycled from 4 colours, must all load and be written back, not clipped to
    // 256.
    t.paletteCount = 300;
    std::vector<std::uint8_t> data = MakeArchive({t});
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(data));
    EXPECT_EQ(bfa.GetImage(0)->m_PaletteCount, 300);
    EXPECT_EQ(bfa.Serialize(), data);
}

TEST(CBfaTest, TruncatedArchivesStayInsideTheBufferAndReadBackTheSame)
{
    TestImage a = Small(), b = Small();
    b.name = "Second";
    std::vector<std::uint8_t> full = MakeArchive({a, b});
    // Every proper prefix, the empty buffer included, must fail to load. Whatever partial archive
    // is left must still serialize to bytes that load and serialize to the same bytes again.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        CBfa bfa;
        EXPECT_FALSE(bfa.LoadFromBuffer(part)) << cut;
        std::vector<std::uint8_t> written = bfa.Serialize();
        CBfa again;
        again.LoadFromBuffer(written);
        EXPECT_EQ(again.Serialize(), written) << cut;
    }
    // A count far beyond the data allocates nothing for it.
    std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0, 0, 0, 0};
    CBfa bfa;
    EXPECT_FALSE(bfa.LoadFromBuffer(huge));
    EXPECT_EQ(bfa.GetImageCount(), 0);
}

TEST(CBfaTest, SaveWritesLinesAndReportsFailureLeavingOldFile)
{
    CTestFiles files;
    Services s;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({Small()})));
    // Each image written adds one output line, "Writing files index - name".
    ASSERT_TRUE(bfa.Save(files.Path("a.bfa"), nullptr, &s.report));
    EXPECT_EQ(s.out.str(), "Writing files 0 - Small\n");
    EXPECT_TRUE(s.report.Messages().empty());

    std::string error;
    // The folder does not exist, so the save fails. The report holds the fixed text, a newline,
    // then the error, which names the path.
    EXPECT_FALSE(bfa.Save(files.Path("missing/a.bfa"), &error, &s.report));
    // The program's words, then the file and why.
    EXPECT_EQ(s.report.Messages(), std::vector<std::string>{"Failed to Open BFA file\n" + error});
    EXPECT_NE(error.find(files.Path("missing/a.bfa")), std::string::npos) << error;

    CBfa other;
    // A missing file on Open reports only the fixed text, with no detail line.
    EXPECT_FALSE(other.Open(files.Path("nothing.bfa"), &s.report));
    EXPECT_EQ(s.report.Messages().back(), "Failed to Open BFA file");
}

// Read in place, the images use the mapped file's bytes: they read and
// write back the same, keep their pixels when the file is saved over, and
// an image that changes copies its pixels first, leaving the file alone.
TEST(CBfaTest, ReadingInPlaceGivesTheSameArchiveAndChangesOnlyCopies)
{
    CTestFiles files;
    Services s;
    TestImage a = Small(), b{"Tiny", 2, 1, {{1, 2, 3}, {4, 5, 6}}, {0, 1}};
    const std::vector<std::uint8_t> data = MakeArchive({a, b});
    CTestFiles::Write(files.Path("a.bfa"), data);

    // Held in a unique_ptr so that the archive can be destroyed while one of its images, detached,
    // lives on.
    auto inPlace = std::make_unique<CBfa>();
    inPlace->SetReadInPlace(true);
    ASSERT_TRUE(inPlace->Load(files.Path("a.bfa")));
    CBfa copied;
    ASSERT_TRUE(copied.Load(files.Path("a.bfa")));
    ASSERT_EQ(inPlace->GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(inPlace->GetImage(i)->CopyPixels(), copied.GetImage(i)->CopyPixels()) << i;
        EXPECT_EQ(inPlace->GetImage(i)->GetRGBA(), copied.GetImage(i)->GetRGBA()) << i;
        EXPECT_EQ(inPlace->GetImage(i)->m_Palette[3].used, copied.GetImage(i)->m_Palette[3].used) << i;
    }
    EXPECT_EQ(inPlace->Serialize(), data);

    // Saved over its own file (a new file renamed into place), then an
    // image outlives the archive that read it.
    ASSERT_TRUE(inPlace->Save(files.Path("a.bfa")));
    EXPECT_EQ(CTestFiles::Read(files.Path("a.bfa")), data);
    // DetachAt takes the first image out of m_Images. After the archive is destroyed, its pixels
    // must still equal the stored bytes, so the image no longer depends on the archive's buffer.
    std::unique_ptr<CBfaImage> kept(static_cast<CBfaImage*>(inPlace->m_Images.DetachAt(0)));
    inPlace.reset();
    EXPECT_EQ(kept->CopyPixels(), a.stored);

    CBfa changed;
    changed.SetReadInPlace(true);
    ASSERT_TRUE(changed.Load(files.Path("a.bfa")));
    ASSERT_TRUE(changed.ExportPPM(files.Path("x.ppm")));
    std::vector<std::uint8_t> ppm = CTestFiles::Read(files.Path("x_0.ppm"));
    // Export writes the top row first, so the last three bytes are the bottom row's last pixel,
    // whose stored index is 2. It is set to the colour of the unused entry 3, and the import maps
    // it there: the bottom row becomes 0 1 3.
    ppm[ppm.size() - 3] = 40; // bottom right pixel: the unused fourth colour
    ppm[ppm.size() - 2] = 40;
    ppm[ppm.size() - 1] = 40;
    CTestFiles::Write(files.Path("x_0.ppm"), ppm);
    // false keeps the palette. The file on disk must stay unchanged afterwards, so the change went
    // to a copy of the pixels.
    ASSERT_TRUE(changed.ImportPPMImage(files.Path("x.ppm"), 0, false));
    EXPECT_EQ(changed.GetImage(0)->CopyPixels(), (std::vector<std::uint8_t>{0, 1, 3, 2, 1, 0}));
    EXPECT_EQ(CTestFiles::Read(files.Path("a.bfa")), data);
}

TEST(CBfaTest, ExportWritesOneFilePerImageNamedAfterTheBase)
{
    CTestFiles files;
    TestImage a = Small(), b = Small(), c{"Tiny", 2, 1, {{1, 2, 3}, {4, 5, 6}}, {0, 1}};
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({a, b, c})));
    // One PPM per image, named base_index.ppm beside the given path.
    EXPECT_TRUE(bfa.ExportPPM(files.Path("cars.ppm")));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CFileIO::Exists(files.Path("cars_" + std::to_string(i) + ".ppm")));
    std::vector<std::uint8_t> ppm = CTestFiles::Read(files.Path("cars_2.ppm"));
    EXPECT_EQ(ppm, Bytes(std::string("P6\n2 1\n255\n") + std::string("\1\2\3\4\5\6", 6)));
    // Top row first.
    ppm = CTestFiles::Read(files.Path("cars_0.ppm"));
    // The header "P6\n3 2\n255\n" is 11 bytes, so bytes 11 to 13 are the top-left pixel, stored
    // index 2, which is (0, 0, 30).
    EXPECT_EQ(std::vector<std::uint8_t>(ppm.begin() + 11, ppm.begin() + 14), (std::vector<std::uint8_t>{0, 0, 30}));

    EXPECT_FALSE(bfa.ExportPPM(files.Path("no/such/folder/x.ppm")));
}

TEST(CBfaTest, BaseNames)
{
    // The base is the file name up to its first dot. Dots in folders are ignored, '\' counts as a
    // separator, and a name with no dot gives an empty base. PPMPath keeps the folder and appends
    // _index.ppm.
    EXPECT_EQ(CBfa::PPMBase("my.file.ppm"), "my");
    EXPECT_EQ(CBfa::PPMBase("/a.b/cars.ppm"), "cars");
    EXPECT_EQ(CBfa::PPMBase("C:\\x\\cars.ppm"), "cars");
    EXPECT_EQ(CBfa::PPMBase("noext"), "");
    EXPECT_EQ(CBfa::PPMPath("/tmp/q/my.file.ppm", 3), "/tmp/q/my_3.ppm");
}

// Exporting every image and importing it back without a palette reset must map each colour to its
// old index, leaving the archive's bytes unchanged and the report empty.
TEST(CBfaTest, ExportThenImportWithoutResetChangesNothing)
{
    for (bool large : {false, true}) {
        CTestFiles files;
        Services s;
        std::vector<std::uint8_t> data =
            CSynthImages::MakeTrackArchive(large ? CSynthModels::Size::Large : CSynthModels::Size::Small);
        CBfa bfa;
        ASSERT_TRUE(bfa.LoadFromBuffer(data));
        ASSERT_TRUE(bfa.ExportPPM(files.Path("t.ppm")));
        for (int i = 0; i < bfa.GetImageCount(); ++i)
            ASSERT_TRUE(bfa.ImportPPMImage(files.Path("t.ppm"), i, false, &s.report)) << i;
        EXPECT_EQ(bfa.Serialize(), data);
        EXPECT_TRUE(s.report.Empty());
    }
}

// The editor asks which image (from the names offered) and whether to
// rebuild the palette, then imports (its questions: tests/documents).
TEST(CBfaTest, ImportOffersTheImagesAndImports)
{
    CTestFiles files;
    Services s;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({Small(), Small()})));
    // Only x_1.ppm exists; ChooseImport still offers a name for every image and starts with no
    // selection (-1).
    CTestFiles::Write(files.Path("x_1.ppm"),
                      Bytes(std::string("P6\n3 2\n255\n") +
                            std::string("\x28\x28\x28\0\0\x1e\0\x14\0\x0a\0\0\0\0\x1e\x28\x28\x28", 18)));
    const CBfa::ImportChoice choice = bfa.ChooseImport(files.Path("x.ppm"));
    EXPECT_EQ(choice.path, files.Path("x.ppm"));
    EXPECT_EQ(choice.names, (std::vector<std::string>{"x_0.ppm", "x_1.ppm"}));
    EXPECT_EQ(choice.initial, -1);
    EXPECT_EQ(std::string(CBfa::PaletteQuestion()), "Do want to override the color palette");
    EXPECT_TRUE(bfa.ImportPPMImage(choice.path, 1, false, &s.report));
    EXPECT_TRUE(s.report.Empty());
    // The import writes one line, "Importing files index - path", using the file actually read.
    EXPECT_EQ(s.out.str(), "Importing files 1 - " + files.Path("x_1.ppm") + "\n");
    // Top row 3 2 1 (entry 3 was free), bottom row 0 2 3.
    EXPECT_EQ(bfa.GetImage(1)->CopyPixels(), (std::vector<std::uint8_t>{0, 2, 3, 3, 2, 1}));
    // Image 0 keeps its stored pixels.
    EXPECT_EQ(bfa.GetImage(0)->CopyPixels(), Small().stored);
}

TEST(CBfaTest, SharedColoursTakeTheLowerEntry)
{
    CTestFiles files;
    Services s;
    // Entries 0 and 2 share a colour. After the round trip, the pixel that used entry 2 takes
    // entry 0: 2 1 becomes 0 1.
    TestImage t{"Dup", 2, 1, {{5, 5, 5}, {9, 9, 9}, {5, 5, 5}}, {2, 1}};
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({t})));
    ASSERT_TRUE(bfa.ExportPPM(files.Path("d.ppm")));
    ASSERT_TRUE(bfa.ImportPPMImage(files.Path("d.ppm"), 0, false));
    EXPECT_EQ(bfa.GetImage(0)->CopyPixels(), (std::vector<std::uint8_t>{0, 1}));
}

TEST(CBfaTest, PicturesAreMadeWhenFirstAskedForAndKeepTheirColoursOverAPaletteReset)
{
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({Small()})));
    CBfaImage* im = bfa.GetImage(0);
    // Reading marks the entries the pixels use and makes no picture.
    EXPECT_FALSE(im->HasRGBA());
    EXPECT_EQ(im->m_Palette[2].used, 1);
    EXPECT_EQ(im->m_Palette[3].used, 0);
    const std::uint32_t revision = im->GetRevision();
    EXPECT_EQ(im->GetRGBA()[0], 0);
    EXPECT_EQ(im->GetRGBA()[2], 30);
    EXPECT_TRUE(im->HasRGBA());
    EXPECT_EQ(im->GetRevision(), revision);

    // A reset palette leaves the picture as it was read, also when the
    // picture had not been made before the reset.
    CBfa unseen;
    ASSERT_TRUE(unseen.LoadFromBuffer(MakeArchive({Small()})));
    // Both an image whose picture was already built and one never shown must keep showing blue 30
    // at the top left after ResetPalette, while the used flags clear. Only BuildRGBA follows the
    // reset palette, where entry 2 gives blue 0.
    for (CBfaImage* image : {im, unseen.GetImage(0)}) {
        image->ResetPalette();
        EXPECT_EQ(image->GetRGBA()[2], 30);
        EXPECT_EQ(image->m_Palette[2].used, 0);
        // Rebuilt, it follows the palette (and marks the entries used).
        image->BuildRGBA();
        EXPECT_EQ(image->GetRGBA()[2], 0);
        EXPECT_EQ(image->m_Palette[2].used, 1);
    }
}

TEST(CBfaTest, ResetPaletteWithMoreColoursThanEntries)
{
    CTestFiles files;
    Services s;
    // A 300 x 1 image whose palette entries are (i, 1, 2) and whose pixels are all 7. The PPM has
    // red i & 0xFF, green 1 for the first 256 pixels and 2 after, and blue 9, so all 300 colours
    // differ.
    TestImage t{"Full", 300, 1, {}, std::vector<std::uint8_t>(300, 7)};
    for (int i = 0; i < 256; ++i)
        t.palette.push_back({i, 1, 2});
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({t})));
    std::string ppm = "P6\n300 1\n255\n";
    for (int i = 0; i < 300; ++i)
        ppm += std::string{char(i & 0xFF), char(1 + i / 256), char(9)}; // 300 colours, none black
    CTestFiles::Write(files.Path("f_0.ppm"), Bytes(ppm));
    // With the palette reset, the first 256 colours take entries 0 to 255 in order and get fourth
    // 255. The last 44 find no free entry and keep index 7, but the picture still shows their
    // green of 2.
    ASSERT_TRUE(bfa.ImportPPMImage(files.Path("f.ppm"), 0, true));
    const CBfaImage* im = bfa.GetImage(0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(im->CopyPixels()[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(im->m_Palette[static_cast<std::size_t>(i)].red, i);
        EXPECT_EQ(im->m_Palette[static_cast<std::size_t>(i)].fourth, 255);
    }
    for (int i = 256; i < 300; ++i) {
        EXPECT_EQ(im->CopyPixels()[static_cast<std::size_t>(i)], 7) << i;
        // The picture shows the imported colour all the same.
        EXPECT_EQ(im->GetRGBA()[static_cast<std::size_t>(i) * 4 + 1], 2);
    }
}

TEST(CBfaTest, HeaderParsing)
{
    struct Case {
        const char* what;
        std::string header;
        bool ok;
    };
    // 18 bytes fill a 3 x 2 picture. The passing cases check that the first pixel's red is 10 and
    // that the fourth pixel's index is 0 after the reset.
    const std::string pixels("\x0a\x00\x00\x00\x14\x00\x00\x00\x1e\x28\x28\x28\x0a\x00\x00\x00\x14\x00", 18);
    const Case cases[] = {
        {"plain", "P6\n3 2\n255\n", true},
        {"two comments", "P6\n# made by hand\n# second\n3 2\n255\n", true},
        {"blank before the maximum", "P6\n3 2\n 255\n", true},
        // Only one byte follows the magic, so a CR LF leaves an empty size line.
        {"crlf after magic", "P6\r\n3 2\n255\n", false},
        {"red 10 right after the header", "P6\n3 2\n255\n", true},
        {"width differs", "P6\n4 2\n255\n", false},
        {"height differs", "P6\n3 1\n255\n", false},
        {"maximum 65535", "P6\n3 2\n65535\n", false},
        {"ascii pixmap", "P3\n3 2\n255\n", false},
        {"garbage", "hello", false},
    };
    for (const Case& c : cases) {
        CTestFiles files;
        Services s;
        TestImage t{"I", 3, 2, {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 40}}, {0, 1, 2, 3, 0, 1}};
        CBfa bfa;
        ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({t})));
        std::vector<std::uint8_t> before = bfa.Serialize();
        CTestFiles::Write(files.Path("h_0.ppm"), Bytes(c.header + pixels));
        // true asks for a palette reset. On failure the archive bytes are unchanged, so the header
        // is checked before the reset, and exactly one message names h_0.ppm.
        EXPECT_EQ(bfa.ImportPPMImage(files.Path("h.ppm"), 0, true, &s.report), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(bfa.GetImage(0)->GetRGBA()[0], 10) << c.what;
            EXPECT_EQ(bfa.GetImage(0)->CopyPixels()[3], 0) << c.what;
        } else {
            EXPECT_EQ(bfa.Serialize(), before) << c.what << ": the palette must not be reset";
            ASSERT_EQ(s.report.Messages().size(), 1u) << c.what;
            EXPECT_NE(s.report.Messages()[0].find(files.Path("h_0.ppm")), std::string::npos);
        }
    }
}

TEST(CBfaTest, ImportFailuresReportAndLeaveTheImage)
{
    struct Case {
        const char* what;
        bool present;
        std::string content;
        const char* message;
    };
    // A full 3 x 2 picture is 18 bytes. Each case expects its message prefix followed by the path
    // of m_0.ppm, with no other text.
    const std::string pixels(18, '\x7f');
    const Case cases[] = {
        {"missing", false, "", "Can't find Image "},
        {"size", true, "P6\n2 2\n255\n" + pixels, "Bad Image size in "},
        {"short pixels", true, "P6\n3 2\n255\n" + pixels.substr(0, 17), "Bad Image size in "},
        {"maximum", true, "P6\n3 2\n15\n" + pixels, "Bad Image maximum value in "},
    };
    for (const Case& c : cases) {
        CTestFiles files;
        Services s;
        CBfa bfa;
        ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({Small()})));
        std::vector<std::uint8_t> before = bfa.Serialize();
        std::vector<std::uint8_t> rgba = bfa.GetImage(0)->GetRGBA();
        if (c.present)
            CTestFiles::Write(files.Path("m_0.ppm"), Bytes(c.content));
        EXPECT_FALSE(bfa.ImportPPMImage(files.Path("m.ppm"), 0, true, &s.report)) << c.what;
        ASSERT_EQ(s.report.Messages().size(), 1u) << c.what;
        EXPECT_EQ(s.report.Messages()[0], c.message + files.Path("m_0.ppm")) << c.what;
        // A failed import changes neither the archive bytes nor the picture built before it.
        EXPECT_EQ(bfa.Serialize(), before) << c.what;
        EXPECT_EQ(bfa.GetImage(0)->GetRGBA(), rgba) << c.what;
    }
}

TEST(CBfaTest, FindOrAddColourOnlyUsesTheFirstPEntries)
{
    // Only the first m_PaletteCount (2) entries count. 1 1 1 is found at 0, and 3 3 3 is written
    // into entry 1. 4 4 4 then finds no entry it may take and gives -1, leaving entry 2 untouched.
    CBfaImage im("x");
    im.m_PaletteCount = 2;
    im.m_Palette[0] = {1, 1, 1, 0, 1};
    im.m_Palette[1] = {2, 2, 2, 0, 0};
    EXPECT_EQ(im.FindOrAddColour(1, 1, 1), 0);
    EXPECT_EQ(im.FindOrAddColour(3, 3, 3), 1);
    EXPECT_EQ(im.m_Palette[1].red, 3);
    EXPECT_EQ(im.FindOrAddColour(4, 4, 4), -1);
    EXPECT_EQ(im.m_Palette[2].red, 0);
}

TEST(CBfaTest, RevisionChangesWithThePicture)
{
    CTestFiles files;
    Services s;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(MakeArchive({Small()})));
    // Export leaves the revision alone; importing the same pixels back still changes it.
    std::uint32_t r = bfa.GetImage(0)->GetRevision();
    ASSERT_TRUE(bfa.ExportPPM(files.Path("r.ppm")));
    EXPECT_EQ(bfa.GetImage(0)->GetRevision(), r);
    ASSERT_TRUE(bfa.ImportPPMImage(files.Path("r.ppm"), 0, false));
    EXPECT_NE(bfa.GetImage(0)->GetRevision(), r);
}

// b is a 1 x 1 image also named Road1, in the second archive. The first archive's Road1 wins over
// any case, and a partial name matches nothing. The list owns both archives, so raw pointers are
// kept only to compare results.
TEST(CBfaTest, FindTextureIgnoresCaseAndTheFirstArchiveWins)
{
    TestImage a = Small();
    a.name = "Road1";
    TestImage b = a;
    b.w = 1;
    b.h = 1;
    b.stored = {0};
    CTextureArchives list;
    auto firstOwned = std::make_unique<CBfa>();
    auto secondOwned = std::make_unique<CBfa>();
    CBfa* first = firstOwned.get();
    CBfa* second = secondOwned.get();
    ASSERT_TRUE(first->LoadFromBuffer(MakeArchive({Small(), a})));
    ASSERT_TRUE(second->LoadFromBuffer(MakeArchive({b})));
    list.Add(std::move(firstOwned));
    list.Add(std::move(secondOwned));
    EXPECT_EQ(list.FindTexture("ROAD1"), first->GetImage(1));
    EXPECT_EQ(list.FindTexture("small"), first->GetImage(0));
    EXPECT_EQ(list.FindTexture("Road"), nullptr);
}

TEST(CBfaTest, DestroyingTheArchiveRemovesItsTreeEntry)
{
    // The archive is bound to the entry, and the tree holds the archive as the entry's data;
    // destroying the archive must remove the entry.
    CMemoryTree tree;
    TreeEntry e = tree.AddTreeEntry(tree.GetRootEntry(), "Zelka File x", 2);
    {
        CBfa bfa;
        bfa.SetTreeEntry(&tree, e);
        tree.SetEntryData(e, &bfa);
    }
    EXPECT_FALSE(tree.Exists(e));
}
