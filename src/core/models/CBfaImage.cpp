/*
 * Holds one palettised image: a 16-byte header, palette entries of four bytes each, and one
 * palette index per pixel with the rows stored bottom first. The indexes are either owned in
 * m_Pixels or borrowed from a mapped file through m_Shared until Pixels() copies them. An RGBA
 * picture, top row first, is built from the palette when first asked for. PPM import writes
 * colours into both the picture and the indexes and claims free palette entries as it goes.
 * m_Revision counts each change.
 */
#include "CBfaImage.h"

#include "CBmpFile.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CText.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kPaletteSize = 256;
}

CBfaImage::CBfaImage(const std::string& name) : CDisplayItem(kBfaImage), m_Palette(kPaletteSize), m_Name(name) {}

bool CBfaImage::Read(CByteReader& in)
{
    std::size_t count = 0;
    bool complete = ReadHeader(in, count);
    // Drops any mapping held from an earlier in-place read.
    m_Shared.reset();
    m_SharedCount = 0;
    m_Pixels = in.ReadVector(count);
    BuildRGBA();
    return complete;
}

bool CBfaImage::Read(CByteReader& in, std::shared_ptr<const std::uint8_t> source)
{
    std::size_t count = 0;
    bool complete = ReadHeader(in, count);
    m_Pixels.clear();
    // The count fits what is left (ReadHeader cut the rows).
    const std::uint8_t* at = in.Take(count);
    // The aliasing pointer keeps the source's owner alive while pointing at this image's bytes.
    m_Shared = std::shared_ptr<const std::uint8_t>(std::move(source), at);
    m_SharedCount = at ? count : 0;
    // When Take yields nothing, no mapping is held.
    if (!at)
        m_Shared.reset();
    BuildRGBA();
    return complete;
}

std::vector<std::uint8_t>& CBfaImage::Pixels()
{
    // Copy on first mutable access, so that edits never reach the mapped file.
    if (m_Shared) {
        m_Pixels.assign(m_Shared.get(), m_Shared.get() + m_SharedCount);
        m_Shared.reset();
        m_SharedCount = 0;
    }
    return m_Pixels;
}

bool CBfaImage::ReadHeader(CByteReader& in, std::size_t& count)
{
    bool complete = in.Remaining() >= 16;
    m_Long0 = in.ReadU32();
    m_Width = in.ReadU16();
    m_Height = in.ReadU16();
    m_Word8 = in.ReadU16();
    m_Word10 = in.ReadU16();
    m_Word12 = in.ReadU16();
    m_PaletteCount = in.ReadU16();

    // The palette is cut to the whole entries left, and the stored count shrinks with it.
    std::size_t entries = in.FitCount(static_cast<std::size_t>(m_PaletteCount), 4);
    if (entries < static_cast<std::size_t>(m_PaletteCount)) {
        complete = false;
        m_PaletteCount = static_cast<int>(entries);
    }
    // At least 256 entries, so any pixel byte names a valid entry.
    m_Palette.assign(std::max<std::size_t>(kPaletteSize, entries), PaletteEntry());
    for (std::size_t i = 0; i < entries; ++i) {
        PaletteEntry& e = m_Palette[i];
        e.red = in.ReadByte();
        e.green = in.ReadByte();
        e.blue = in.ReadByte();
        e.fourth = in.ReadByte();
    }

    // After a short header or palette, no rows are taken.
    std::size_t rows = complete ? static_cast<std::size_t>(m_Height) : 0;
    if (m_Width > 0)
        rows = std::min(rows, in.FitCount(rows, static_cast<std::size_t>(m_Width)));
    if (rows < static_cast<std::size_t>(m_Height)) {
        complete = false;
        m_Height = static_cast<int>(rows);
    }
    count = static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height);
    return complete;
}

void CBfaImage::Write(CByteWriter& out) const
{
    out.WriteU32(m_Long0);
    out.WriteU16(m_Width);
    out.WriteU16(m_Height);
    out.WriteU16(m_Word8);
    out.WriteU16(m_Word10);
    out.WriteU16(m_Word12);
    out.WriteU16(m_PaletteCount);
    // Only the stored entries are written, not the padding up to 256.
    for (int i = 0; i < m_PaletteCount; ++i) {
        const PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        out.WriteByte(e.red);
        out.WriteByte(e.green);
        out.WriteByte(e.blue);
        out.WriteByte(e.fourth);
    }
    out.WriteBytes(PixelData(), PixelCount());
}

void CBfaImage::BuildRGBA()
{
    MarkUsedEntries();
    // Drops the cached picture so the next GetRGBA rebuilds it from the palette.
    m_RGBAReady = false;
    m_RGBA.clear();
    m_RGBA.shrink_to_fit();
    ++m_Revision;
}

void CBfaImage::MarkUsedEntries()
{
    // This only sets used flags; ResetPalette clears them.
    bool seen[kPaletteSize] = {false};
    const std::uint8_t* pixels = PixelData();
    const std::size_t count = PixelCount();
    for (std::size_t i = 0; i < count; ++i)
        seen[pixels[i]] = true;
    for (int i = 0; i < kPaletteSize; ++i)
        if (seen[i])
            m_Palette[static_cast<std::size_t>(i)].used = 1;
}

const std::vector<std::uint8_t>& CBfaImage::GetRGBA() const
{
    if (!m_RGBAReady)
        FillRGBA();
    return m_RGBA;
}

void CBfaImage::FillRGBA() const
{
    // One lookup per pixel through a table of the 256 colours.
    std::uint8_t colours[kPaletteSize][4];
    for (int i = 0; i < kPaletteSize; ++i) {
        const PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        colours[i][0] = e.red;
        colours[i][1] = e.green;
        colours[i][2] = e.blue;
        // Alpha is always opaque; the fourth palette byte plays no part in the picture.
        colours[i][3] = 255;
    }
    const std::size_t w = static_cast<std::size_t>(m_Width);
    const std::size_t h = static_cast<std::size_t>(m_Height);
    m_RGBA.resize(w * h * 4);
    for (std::size_t row = 0; row < h; ++row) {
        const std::uint8_t* src = PixelData() + row * w;
        // Stored row 0 becomes the last picture row. For example, with h = 4, row 0 goes to row 3.
        std::uint8_t* dst = m_RGBA.data() + (h - 1 - row) * w * 4;
        for (std::size_t x = 0; x < w; ++x)
            std::memcpy(dst + x * 4, colours[src[x]], 4);
    }
    m_RGBAReady = true;
}

void CBfaImage::WritePPM(CByteWriter& out) const
{
    std::string header = CText::Format("P6\n%d %d\n255\n", m_Width, m_Height);
    out.Reserve(header.size() + static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 3);
    out.WriteBytes(header.data(), header.size());
    WritePPMPixels(out);
}

void CBfaImage::WritePPMPixels(CByteWriter& out) const
{
    const std::size_t count = static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height);
    std::uint8_t* data = out.Append(count * 3);
    std::size_t at = 0;
    // The picture runs top first, so the PPM rows do too.
    const std::uint8_t* src = GetRGBA().data();
    for (std::size_t i = 0; i < count; ++i, src += 4, at += 3) {
        data[at] = src[0];
        data[at + 1] = src[1];
        data[at + 2] = src[2];
    }
}

void CBfaImage::ReadPPMPixels(CByteReader& in)
{
    const std::size_t w = static_cast<std::size_t>(m_Width);
    const std::size_t h = static_cast<std::size_t>(m_Height);
    // The imported colours go into the picture as they are, also where
    // the palette has no entry for them.
    GetRGBA();
    std::vector<std::uint8_t>& pixels = Pixels();
    for (std::size_t row = 0; row < h; ++row) {
        std::uint8_t* rgba = m_RGBA.data() + row * w * 4;
        // PPM row 0 is the top, so it lands in the last stored row.
        std::uint8_t* index = pixels.data() + (h - 1 - row) * w;
        for (std::size_t x = 0; x < w; ++x) {
            int r = in.ReadByte();
            int g = in.ReadByte();
            int b = in.ReadByte();
            rgba[x * 4] = static_cast<std::uint8_t>(r);
            rgba[x * 4 + 1] = static_cast<std::uint8_t>(g);
            rgba[x * 4 + 2] = static_cast<std::uint8_t>(b);
            int entry = FindOrAddColour(r, g, b);
            // With no free entry, the old index stays while the picture shows the imported colour.
            if (entry >= 0)
                index[x] = static_cast<std::uint8_t>(entry);
        }
    }
    ++m_Revision;
}

void CBfaImage::ResetPalette()
{
    // The picture keeps the colours it has until it is rebuilt.
    GetRGBA();
    // Only the stored entries are reset; the padding entries keep their values.
    for (int i = 0; i < m_PaletteCount; ++i) {
        PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        e.red = e.green = e.blue = 0;
        e.fourth = 255;
        e.used = 0;
    }
    ++m_Revision;
}

int CBfaImage::FindOrAddColour(int red, int green, int blue)
{
    // A pixel holds one byte, so only the first 256 entries can be chosen.
    const int count = std::min(m_PaletteCount, kPaletteSize);
    for (int i = 0; i < count; ++i) {
        PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        if (e.red == red && e.green == green && e.blue == blue) {
            e.used = 1;
            return i;
        }
    }
    // The first entry no pixel uses is taken. The picture is built first so that it keeps the old
    // colours.
    for (int i = 0; i < count; ++i) {
        PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        if (!e.used) {
            GetRGBA();
            e.red = static_cast<std::uint8_t>(red);
            e.green = static_cast<std::uint8_t>(green);
            e.blue = static_cast<std::uint8_t>(blue);
            e.used = 1;
            return i;
        }
    }
    return -1;
}

void CBfaImage::GetColourTable(std::uint8_t table[1024]) const
{
    for (int i = 0; i < kPaletteSize; ++i) {
        const PaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
        // Entries beyond the stored count are written as black. Each entry is written blue, green,
        // red and then a zero byte.
        bool stored = i < m_PaletteCount;
        table[i * 4] = stored ? e.blue : 0;
        table[i * 4 + 1] = stored ? e.green : 0;
        table[i * 4 + 2] = stored ? e.red : 0;
        table[i * 4 + 3] = 0;
    }
}

bool CBfaImage::ToBmp(CBmpFile& bmp) const
{
    if (!bmp.SetImage(m_Width, m_Height, nullptr))
        return false;
    std::uint8_t table[1024];
    GetColourTable(table);
    bmp.SetPalette(table);
    // The bitmap's rows run bottom first like the stored rows.
    const std::size_t w = static_cast<std::size_t>(m_Width);
    const std::size_t stride = static_cast<std::size_t>(bmp.GetStride());
    std::uint8_t* dst = bmp.GetPixels();
    // Each row is copied to the bitmap's padded stride; a zero width copies nothing.
    for (int row = 0; row < m_Height && w > 0; ++row)
        std::memcpy(dst + static_cast<std::size_t>(row) * stride, PixelData() + static_cast<std::size_t>(row) * w, w);
    return true;
}
