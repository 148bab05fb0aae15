/*
 * Loads, builds and saves 256-colour uncompressed BMP files held in a CBmpFile. Load reads the
 * whole file through CFileIO and fills the two headers field by field, checking that enough bytes
 * remain before each stage; it checks the sub-format and only then allocates the pixel buffer.
 * SetImage writes headers for a fresh image and turns caller rows, given top row first, into
 * padded rows stored bottom row first. Save writes the same fields in the same order and, when the
 * atomic write fails, tells a bad target from a failed write. Width and height are taken as their
 * low 16 bits wherever a stride or row count is formed, and m_Pixels and m_PixelSize are always
 * changed together.
 */
#include "CBmpFile.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFileIO.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

namespace {
// Returns n zeroed bytes, or null when nothrow new fails; a request for 0 bytes still allocates
// one byte, so a non-null result always means success.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t n)
{
    std::unique_ptr<std::uint8_t[]> p(new (std::nothrow) std::uint8_t[n == 0 ? 1 : n]);
    if (p)
        std::memset(p.get(), 0, n);
    return p;
}

// Rounds the low 16 bits of the width up to a multiple of 4: width 10 gives (10 + 3) & ~3 = 12,
// and width 70000 becomes 4464, which is already a multiple of 4.
std::size_t RowBytes(std::int32_t width) { return ((static_cast<std::size_t>(width) & 0xFFFF) + 3) & ~std::size_t(3); }
} // namespace

// Clear is needed here because m_ColourTable has no initializer and would otherwise hold
// indeterminate bytes.
CBmpFile::CBmpFile() { Clear(); }

CBmpFile::~CBmpFile() = default;

// Load calls this first, so a load that fails part-way leaves blank headers and no pixels behind.
void CBmpFile::Clear()
{
    m_FileHeader = FileHeader();
    m_InfoHeader = InfoHeader();
    std::memset(m_ColourTable, 0, sizeof m_ColourTable);
    FreePixels();
}

void CBmpFile::FreePixels()
{
    m_Pixels.reset();
    m_PixelSize = 0;
}

int CBmpFile::GetStride() const { return static_cast<int>(RowBytes(m_InfoHeader.width)); }

bool CBmpFile::IsSupportedFormat() const
{
    // Only single-plane 8-bit images with compression 0 (uncompressed RGB) are accepted; Load
    // rejects everything else.
    return IsBitmap() && m_InfoHeader.planes == 1 && m_InfoHeader.bitCount == 8 && m_InfoHeader.compression == 0;
}

// Example: width 5 and height 3 give stride 8, 24 pixel bytes, offBits 14 + 40 + 1024 = 1078 and a
// file size of 1102.
bool CBmpFile::SetImage(int width, int height, const std::uint8_t* sourceRows)
{
    const std::size_t w = static_cast<std::size_t>(width) & 0xFFFF;
    const std::size_t h = static_cast<std::size_t>(height) & 0xFFFF;
    const std::size_t stride = (w + 3) & ~std::size_t(3);
    const std::size_t size = stride * h;

    m_FileHeader.type = kTypeBM;
    m_FileHeader.size = static_cast<std::uint32_t>(size + kFileHeaderSize + kInfoHeaderSize + kColourTableSize);
    m_FileHeader.reserved1 = 0;
    m_FileHeader.reserved2 = 0;
    m_FileHeader.offBits = kFileHeaderSize + kInfoHeaderSize + kColourTableSize;
    m_InfoHeader.size = kInfoHeaderSize;
    m_InfoHeader.width = static_cast<std::int32_t>(w);
    m_InfoHeader.height = static_cast<std::int32_t>(h);
    m_InfoHeader.planes = 1;
    m_InfoHeader.bitCount = 8;
    m_InfoHeader.compression = 0;
    m_InfoHeader.sizeImage = static_cast<std::uint32_t>(size);
    m_InfoHeader.xPelsPerMeter = 0;
    m_InfoHeader.yPelsPerMeter = 0;
    m_InfoHeader.clrUsed = 256;
    m_InfoHeader.clrImportant = 256;

    // When Allocate fails, the buffer is left null with size 0, but the headers already describe
    // the new image.
    FreePixels();
    m_Pixels = Allocate(size);
    if (!m_Pixels) {
        std::printf("Out of memory trying to allocate a buffer for BMP file.\n");
        return false;
    }
    m_PixelSize = size;
    // Each source row of w bytes lands at the start of a stride-wide row, and its padding stays 0.
    // The rows are then flipped so that storage runs bottom row first. Without sourceRows every
    // byte is 0, so no flip is needed.
    if (sourceRows) {
        for (std::size_t row = 0; row < h; ++row)
            std::memcpy(m_Pixels.get() + row * stride, sourceRows + row * w, w);
        if (!InvertRows())
            return false;
    }
    return true;
}

void CBmpFile::SetPalette(const std::uint8_t table[kColourTableSize])
{
    std::memcpy(m_ColourTable, table, kColourTableSize);
}

bool CBmpFile::InvertRows()
{
    const std::size_t stride = RowBytes(m_InfoHeader.width);
    // A negative height from a loaded file is masked to 16 bits here rather than negated.
    std::size_t rows = static_cast<std::size_t>(m_InfoHeader.height) & 0xFFFF;
    // Never beyond the buffer, whatever the header says.
    if (stride == 0 || !m_Pixels)
        return true;
    // Clamps the row count to the rows the buffer really holds, since sizeImage may not match
    // width times height.
    if (rows > m_PixelSize / stride)
        rows = m_PixelSize / stride;
    std::unique_ptr<std::uint8_t[]> temp(new (std::nothrow) std::uint8_t[stride]);
    if (!temp) {
        std::printf("Out of memory trying to allocate invert buffer.\n");
        return false;
    }
    std::uint8_t* p = m_Pixels.get();
    // Swaps rows from both ends towards the middle. With 3 rows, rows 0 and 2 swap and row 1
    // stays; with 0 or 1 rows nothing moves.
    for (std::size_t top = 0, bottom = rows; top + 1 < bottom; ++top) {
        --bottom;
        std::memcpy(temp.get(), p + top * stride, stride);
        std::memcpy(p + top * stride, p + bottom * stride, stride);
        std::memcpy(p + bottom * stride, temp.get(), stride);
    }
    return true;
}

bool CBmpFile::Load(const std::string& path)
{
    Clear();
    const char* name = path.c_str();
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data)) {
        std::printf("Unable to open file '%s' for loading.\n", name);
        return false;
    }
    CByteReader in(data);
    // Each stage checks Remaining before reading, so no read runs past the data; the number in
    // each message tells which stage was short.
    if (in.Remaining() < kFileHeaderSize) {
        std::printf("Read #1 failed from file '%s'\n", name);
        return false;
    }
    m_FileHeader.type = in.ReadU16();
    m_FileHeader.size = in.ReadU32();
    m_FileHeader.reserved1 = in.ReadU16();
    m_FileHeader.reserved2 = in.ReadU16();
    m_FileHeader.offBits = in.ReadU32();
    if (!IsBitmap()) {
        std::printf("The file '%s' is not a bitmap file.\n", name);
        return false;
    }
    if (in.Remaining() < kInfoHeaderSize) {
        std::printf("Read #2 failed from file '%s'\n", name);
        return false;
    }
    InfoHeader& ih = m_InfoHeader;
    ih.size = in.ReadU32();
    ih.width = in.ReadS32();
    ih.height = in.ReadS32();
    ih.planes = in.ReadU16();
    ih.bitCount = in.ReadU16();
    ih.compression = in.ReadU32();
    ih.sizeImage = in.ReadU32();
    ih.xPelsPerMeter = in.ReadS32();
    ih.yPelsPerMeter = in.ReadS32();
    ih.clrUsed = in.ReadU32();
    ih.clrImportant = in.ReadU32();
    // Example: bitCount 8, width 10 and height -5 give a row of (80 + 7) / 8 = 10 bytes, padded to
    // 12, times 5 rows, so 60. This runs before the format check, so any bitCount is used.
    if (ih.sizeImage == 0) {
        // Row size in bytes rounded up to 4, times the number of rows (a
        // negative height stands for top-down rows).
        std::int64_t rowBytes = ((static_cast<std::int64_t>(ih.bitCount) * ih.width + 7) / 8 + 3) & ~std::int64_t(3);
        std::int64_t rows = ih.height < 0 ? -static_cast<std::int64_t>(ih.height) : ih.height;
        // Sizes beyond 32 bits stay at the largest (no file holds them);
        // the product is not formed when it could overflow.
        const std::int64_t most = 0xFFFFFFFFLL;
        std::int64_t size = 0;
        if (rowBytes > 0 && rows > 0)
            size = rows > most / rowBytes ? most : rowBytes * rows;
        ih.sizeImage = static_cast<std::uint32_t>(size);
    }
    if (!IsSupportedFormat()) {
        std::printf("The bitmap file '%s' is stored in the wrong bitmap sub-format.\n"
                    "Make sure you save the bitmap with the following options:\n\n"
                    "     256 colours.\n"
                    "     Windows RGB encoded (not RLE or OS/2 encoded)\n\n",
                    name);
        return false;
    }
    if (in.Remaining() < kColourTableSize) {
        std::printf("Read #3 failed from file '%s'\n", name);
        return false;
    }
    // The pixels are then taken from directly after the colour table; offBits is not used to seek.
    in.ReadBytes(m_ColourTable, kColourTableSize);
    // A size the rest of the file cannot hold fails like a short read,
    // before anything is allocated for it.
    if (in.Remaining() < ih.sizeImage) {
        std::printf("Read #4 failed from file '%s'\n", name);
        return false;
    }
    m_Pixels = Allocate(ih.sizeImage);
    if (!m_Pixels) {
        std::printf("Out of memory trying to allocate a buffer for '%s'.\n", name);
        return false;
    }
    m_PixelSize = ih.sizeImage;
    // m_PixelSize is sizeImage as read or computed, which need not be a whole number of strides;
    // InvertRows clamps for this.
    in.ReadBytes(m_Pixels.get(), m_PixelSize);
    return true;
}

bool CBmpFile::Save(const std::string& path) const
{
    CByteWriter out;
    // Reserves exactly the bytes that follow. The headers are written as stored and are not
    // recomputed from the pixels.
    out.Reserve(kFileHeaderSize + kInfoHeaderSize + kColourTableSize + m_PixelSize);
    out.WriteU16(m_FileHeader.type);
    out.WriteU32(m_FileHeader.size);
    out.WriteU16(m_FileHeader.reserved1);
    out.WriteU16(m_FileHeader.reserved2);
    out.WriteU32(m_FileHeader.offBits);
    const InfoHeader& ih = m_InfoHeader;
    out.WriteU32(ih.size);
    out.WriteS32(ih.width);
    out.WriteS32(ih.height);
    out.WriteU16(ih.planes);
    out.WriteU16(ih.bitCount);
    out.WriteU32(ih.compression);
    out.WriteU32(ih.sizeImage);
    out.WriteS32(ih.xPelsPerMeter);
    out.WriteS32(ih.yPelsPerMeter);
    out.WriteU32(ih.clrUsed);
    out.WriteU32(ih.clrImportant);
    out.WriteBytes(m_ColourTable, kColourTableSize);
    // Without pixels, only the headers and the colour table are written.
    if (m_Pixels)
        out.WriteBytes(m_Pixels.get(), m_PixelSize);

    if (CFileIO::WriteAtomic(path, out.Data()))
        return true;
    // Tell a place that cannot take a file from a write that broke off.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::u8path(path);
    // A bare file name has an empty parent, which is taken as the current directory. The
    // error_code overloads return false instead of throwing, so an unreadable path counts as "not
    // a directory".
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(dir, ec) || fs::is_directory(target, ec))
        std::printf("Unable to open file '%s' for saving.\n", path.c_str());
    else
        std::printf("Write to '%s' failed, disk full?\n", path.c_str());
    return false;
}
