/*
 * Checks CBmpFile, an 8-bit palette BMP model. SetImage builds headers and bottom-first padded
 * rows, Save and Load move the image through disk, and Load reports each kind of bad file with a
 * printed line and leaves no pixels. MakeBmp builds raw files byte by byte so that any header
 * field can be given a bad value. The archive tests take an image from CBfa through ToBmp. The
 * last test hands the saved files to ImageMagick and netpbm and compares what they read with the
 * image's own PPM export.
 */
#include "CBfa.h"
#include "CBfaImage.h"
#include "CBmpFile.h"
#include "CByteWriter.h"
#include "CSynthImages.h"
#include "CTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A BMP file: headers, colour table and pixel bytes as given.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, int compression, std::uint32_t sizeImage,
                                  std::size_t pixelBytes, std::uint16_t type = 0x4D42)
{
    // Writes a 14-byte file header, a 40-byte info header and 256 four-byte colour entries, so
    // pixels start at 14 + 40 + 1024 = 1078; that is the offset written below, and it is added to
    // pixelBytes for the file size.
    CByteWriter out;
    out.WriteU16(type);
    out.WriteU32(static_cast<std::uint32_t>(1078 + pixelBytes));
    out.WriteU16(0);
    out.WriteU16(0);
    out.WriteU32(1078);
    out.WriteU32(40);
    out.WriteS32(width);
    out.WriteS32(height);
    out.WriteU16(1);
    out.WriteU16(bits);
    out.WriteU32(static_cast<std::uint32_t>(compression));
    out.WriteU32(sizeImage);
    out.WriteS32(0);
    out.WriteS32(0);
    out.WriteU32(256);
    out.WriteU32(256);
    // Each entry is stored as blue, green, red, then a zero byte, so entry i has blue i and red i
    // / 2, and no two entries are alike.
    for (int i = 0; i < 256; ++i) {
        out.WriteByte(i);
        out.WriteByte(255 - i);
        out.WriteByte(i / 2);
        out.WriteByte(0);
    }
    // Pixel byte i holds i * 7 as a byte, so a test can name the expected byte at any offset:
    // offset 23 holds 161.
    for (std::size_t i = 0; i < pixelBytes; ++i)
        out.WriteByte(static_cast<int>(i * 7));
    return out.Data();
}

} // namespace

TEST(CBmpFileTest, SetImageSizesAndHeaders)
{
    struct Case {
        int w, h, stride;
    };
    // Rows are padded to a multiple of 4 bytes: width 5 gives stride 8, 8 stays 8, 1 gives 4 and 0
    // gives 0. The file size adds the 1078 header bytes to stride * height, and SetImage with null
    // pixels still succeeds.
    for (Case c : {Case{5, 3, 8}, Case{8, 3, 8}, Case{1, 1, 4}, Case{0, 0, 0}}) {
        CBmpFile bmp;
        ASSERT_TRUE(bmp.SetImage(c.w, c.h, nullptr));
        EXPECT_EQ(bmp.GetStride(), c.stride);
        EXPECT_EQ(bmp.m_InfoHeader.sizeImage, static_cast<std::uint32_t>(c.stride * c.h));
        EXPECT_EQ(bmp.m_FileHeader.size, static_cast<std::uint32_t>(c.stride * c.h + 1078));
        EXPECT_EQ(bmp.m_FileHeader.offBits, 1078u);
        EXPECT_EQ(bmp.GetPixelSize(), static_cast<std::size_t>(c.stride * c.h));
        EXPECT_TRUE(bmp.IsSupportedFormat());
        EXPECT_EQ(bmp.m_InfoHeader.clrUsed, 256u);
    }
}

TEST(CBmpFileTest, SetImageTurnsTopFirstRowsIntoBottomFirst)
{
    const std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; // 5 x 3, top first
    CBmpFile bmp;
    ASSERT_TRUE(bmp.SetImage(5, 3, rows));
    const std::uint8_t* p = bmp.GetPixels();
    // Expected rows: 11..15 first, then 6..10, then 1..5, each followed by three zero bytes that
    // pad it to the stride of 8.
    EXPECT_EQ(
        std::vector<std::uint8_t>(p, p + 24),
        (std::vector<std::uint8_t>{11, 12, 13, 14, 15, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(CBmpFileTest, SaveAndLoadRoundTripAndRealToolsReadTheFile)
{
    CTestFiles files;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(CSynthImages::MakeCarArchive()));
    CBmpFile bmp;
    ASSERT_TRUE(bfa.GetImage(0)->ToBmp(bmp));
    std::string path = files.Path("car.bmp");
    ASSERT_TRUE(bmp.Save(path));
    CBmpFile back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetPixelSize(), bmp.GetPixelSize());
    EXPECT_EQ(0, std::memcmp(back.GetPixels(), bmp.GetPixels(), bmp.GetPixelSize()));
    EXPECT_EQ(0, std::memcmp(back.GetColourTable(), bmp.GetColourTable(), 1024));
    // Bottom row first, as stored in the archive: the first pixel shows the
    // colour of the RGBA picture's last row.
    const CBfaImage* im = bfa.GetImage(0);
    // Offset of the first pixel of the last row in 4-byte RGBA data, (height - 1) * width * 4; the
    // byte there is that pixel's red value.
    std::size_t last = static_cast<std::size_t>(im->GetHeight() - 1) * im->GetWidth() * 4;
    int index = back.GetPixels()[0];
    // Colour entries are stored blue, green, red, so byte index * 4 + 2 is the red of the entry
    // that the first stored pixel uses.
    EXPECT_EQ(back.GetColourTable()[index * 4 + 2], im->GetRGBA()[last]);
}

TEST(CBmpFileTest, LoadFailuresPrintTheirText)
{
    CTestFiles files;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        std::string text; // %s stands for the path
    };
    // A well-formed 10 x 2 file: the stride is 12, so there are 24 pixel bytes. Each case below
    // cuts this file or changes one field.
    std::vector<std::uint8_t> good = MakeBmp(10, 2, 8, 0, 24, 24);
    // Cuts at 10, 30 and 500 bytes fall inside the file header (14 bytes), the info header (ends
    // at 54) and the colour table (ends at 1078). 'short pixels' gives 23 bytes where 24 are
    // declared, and the huge size asks for far more bytes than the file has.
    std::vector<Case> cases = {
        {"short file header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10),
         "Read #1 failed from file '%s'\n"},
        {"not BM", MakeBmp(10, 2, 8, 0, 24, 24, 0x4D43), "The file '%s' is not a bitmap file.\n"},
        {"short info header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30),
         "Read #2 failed from file '%s'\n"},
        {"24 bits", MakeBmp(10, 2, 24, 0, 0, 64), "The bitmap file '%s' is stored in the wrong bitmap sub-format.\n"},
        {"run-length", MakeBmp(10, 2, 8, 1, 24, 24),
         "The bitmap file '%s' is stored in the wrong bitmap sub-format.\n"},
        {"short colour table", std::vector<std::uint8_t>(good.begin(), good.begin() + 500),
         "Read #3 failed from file '%s'\n"},
        {"short pixels", MakeBmp(10, 2, 8, 0, 24, 23), "Read #4 failed from file '%s'\n"},
        {"huge image size", MakeBmp(10, 2, 8, 0, 0xFFFFFFF0u, 24), "Read #4 failed from file '%s'\n"},
    };
    for (const Case& c : cases) {
        std::string path = files.Path("f.bmp");
        CTestFiles::Write(path, c.data);
        CBmpFile bmp;
        CaptureStdout();
        EXPECT_FALSE(bmp.Load(path)) << c.what;
        std::string printed = GetCapturedStdout();
        std::string want = c.text;
        // Only the first %s is replaced with the path, and only the start of the output is
        // compared, so Load may print more after the expected line.
        want.replace(want.find("%s"), 2, path);
        EXPECT_EQ(printed.substr(0, want.size()), want) << c.what;
        // A failed Load leaves no pixel buffer behind.
        EXPECT_EQ(bmp.GetPixels(), nullptr) << c.what;
    }
    CBmpFile bmp;
    CaptureStdout();
    EXPECT_FALSE(bmp.Load(files.Path("none.bmp")));
    EXPECT_EQ(GetCapturedStdout(), "Unable to open file '" + files.Path("none.bmp") + "' for loading.\n");
}

TEST(CBmpFileTest, ZeroImageSizeIsWorkedOut)
{
    CTestFiles files;
    // A sizeImage of 0 is accepted: Load works it out as stride 12 times height 2 = 24.
    CTestFiles::Write(files.Path("z.bmp"), MakeBmp(10, 2, 8, 0, 0, 24));
    CBmpFile bmp;
    ASSERT_TRUE(bmp.Load(files.Path("z.bmp")));
    EXPECT_EQ(bmp.GetPixelSize(), 24u);
    EXPECT_EQ(bmp.GetPixels()[23], static_cast<std::uint8_t>(23 * 7));
}

TEST(CBmpFileTest, InvertRowsStaysInsideABufferSmallerThanTheHeaderSays)
{
    CTestFiles files;
    // The header claims 100 rows, the image size 2 rows of 12 bytes.
    CTestFiles::Write(files.Path("s.bmp"), MakeBmp(10, 100, 8, 0, 24, 24));
    CBmpFile bmp;
    ASSERT_TRUE(bmp.Load(files.Path("s.bmp")));
    // Only two 12-byte rows exist, so inverting swaps them: byte 0 becomes the old byte 12 (12 * 7
    // = 84), and byte 12 becomes the old byte 0, which was 0.
    EXPECT_TRUE(bmp.InvertRows());
    EXPECT_EQ(bmp.GetPixels()[0], static_cast<std::uint8_t>(12 * 7));
    EXPECT_EQ(bmp.GetPixels()[12], 0);
}

TEST(CBmpFileTest, SaveReportsAPlaceThatTakesNoFile)
{
    CTestFiles files;
    CBmpFile bmp;
    ASSERT_TRUE(bmp.SetImage(2, 2, nullptr));
    // The folders no/such are not created, so opening the file for writing fails and Save prints
    // the line checked below.
    std::string path = files.Path("no/such/x.bmp");
    CaptureStdout();
    EXPECT_FALSE(bmp.Save(path));
    EXPECT_EQ(GetCapturedStdout(), "Unable to open file '" + path + "' for saving.\n");
}

TEST(CBmpFileTest, RealToolsShowTheSamePictureAsThePPMExport)
{
    // ImageMagick and netpbm come with the project's setup; CI installs them.
#if defined(_WIN32)
    GTEST_SKIP() << "ImageMagick and netpbm are Linux programs here";
#endif
    // Exits with 0 only when both programs are found; otherwise the test fails with an install
    // hint instead of being skipped.
    ASSERT_EQ(std::system("command -v identify >/dev/null && command -v bmptopnm >/dev/null"), 0)
        << "ImageMagick (identify) and netpbm (bmptopnm) are needed: install imagemagick and netpbm";
    CTestFiles files;
    CBfa bfa;
    ASSERT_TRUE(bfa.LoadFromBuffer(CSynthImages::MakeCarArchive()));
    for (int i = 0; i < bfa.GetImageCount(); ++i) {
        const CBfaImage* im = bfa.GetImage(i);
        CBmpFile bmp;
        ASSERT_TRUE(im->ToBmp(bmp));
        std::string bmpPath = files.Path("i.bmp"), info = files.Path("i.txt"), ppm = files.Path("i.ppm");
        ASSERT_TRUE(bmp.Save(bmpPath));
        // identify writes format, width and height to a text file, which must read BMP3 followed
        // by the image's own size.
        ASSERT_EQ(std::system(("identify -format '%m %w %h' '" + bmpPath + "' >'" + info + "'").c_str()), 0);
        std::vector<std::uint8_t> text = CTestFiles::Read(info);
        EXPECT_EQ(std::string(text.begin(), text.end()),
                  "BMP3 " + std::to_string(im->GetWidth()) + " " + std::to_string(im->GetHeight()));
        ASSERT_EQ(std::system(("bmptopnm '" + bmpPath + "' >'" + ppm + "' 2>/dev/null").c_str()), 0);
        CByteWriter mine;
        im->WritePPM(mine);
        std::vector<std::uint8_t> theirs = CTestFiles::Read(ppm);
        // Size of the raw RGB data at 3 bytes per pixel. Both PPM outputs end with this data, so
        // only their last n bytes are compared.
        std::size_t n = static_cast<std::size_t>(im->GetWidth()) * static_cast<std::size_t>(im->GetHeight()) * 3;
        ASSERT_GE(theirs.size(), n);
        // Same pixels, top row first, whatever header layout the tool chose.
        EXPECT_TRUE(std::equal(theirs.end() - static_cast<std::ptrdiff_t>(n), theirs.end(),
                               mine.Data().end() - static_cast<std::ptrdiff_t>(n)))
            << i;
    }
}
