#pragma once

#include "CDisplayItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CByteReader;
class CByteWriter;
class CBmpFile;

// One picture of a texture archive: up to 256 palette colours, one palette
// index per pixel (first stored row = bottom row of the picture) and the
// same picture as RGBA bytes with the top row first, ready to be used as an
// OpenGL texture. The RGBA bytes are made the first time they are asked
// for, and again after the picture or palette changed.
class CBfaImage : public CDisplayItem {
public:
    struct PaletteEntry {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        std::uint8_t fourth = 0;
        std::uint8_t used = 0;
    };

    explicit CBfaImage(const std::string& name = std::string());

    // Reads one image record. False when the buffer ends inside it: the
    // palette then keeps its whole entries and the picture its whole rows,
    // and the counts describe what was kept, so writing gives a record that
    // reads back the same.
    bool Read(CByteReader& in);
    // The same, leaving the palette indexes where they lie in source (which
    // in holds): the image keeps source alive and copies the indexes the
    // first time they are to change.
    bool Read(CByteReader& in, std::shared_ptr<const std::uint8_t> source);
    void Write(CByteWriter& out) const;

    // "P6\n%d %d\n255\n" and the RGB bytes, top row first.
    void WritePPM(CByteWriter& out) const;
    void WritePPMPixels(CByteWriter& out) const;
    // Reads W x H RGB triples (top row first) into the picture; the caller
    // has checked that they are there.
    void ReadPPMPixels(CByteReader& in);

    // The first P entries become black with fourth byte 255, unused.
    void ResetPalette();
    // Index of the entry that now holds the colour, or -1 when the first P
    // entries hold neither it nor a free entry.
    int FindOrAddColour(int red, int green, int blue);

    // The RGBA picture follows the index pixels and the palette again
    // (after they were changed directly): marks the entries that pixels
    // refer to as used; the bytes are made when next asked for.
    void BuildRGBA();
    // RGBA bytes, W x H x 4, top row first.
    const std::vector<std::uint8_t>& GetRGBA() const;
    // Whether the RGBA bytes are made, for tests and measuring.
    bool HasRGBA() const { return m_RGBAReady; }
    // Changes whenever the picture or the palette changes: a texture made
    // from GetRGBA() (or a bitmap from ToBmp) stays good while this stays
    // the same.
    std::uint32_t GetRevision() const { return m_Revision; }

    // A 256-colour bitmap of the picture (bottom row first, colours from
    // the palette, entries from P on black); false when out of memory.
    bool ToBmp(CBmpFile& bmp) const;
    // The palette as a bitmap colour table: 256 x (blue, green, red, 0).
    void GetColourTable(std::uint8_t table[1024]) const;

    const std::string& GetName() const { return m_Name; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    int m_PaletteCount = 0;
    std::uint16_t m_Word12 = 0;
    std::uint16_t m_Word10 = 0;
    std::uint16_t m_Word8 = 0;
    std::uint32_t m_Long0 = 0;
    int m_Height = 0;
    int m_Width = 0;
    // At least 256 entries; more when the file holds more (kept for writing).
    std::vector<PaletteEntry> m_Palette;
    std::string m_Name;

    // The palette indexes, a row at a time from the bottom row.
    const std::uint8_t* PixelData() const { return m_Shared ? m_Shared.get() : m_Pixels.data(); }
    std::size_t PixelCount() const { return m_Shared ? m_SharedCount : m_Pixels.size(); }
    std::vector<std::uint8_t> CopyPixels() const { return {PixelData(), PixelData() + PixelCount()}; }
    // The indexes to change (made the image's own first).
    std::vector<std::uint8_t>& Pixels();

private:
    bool ReadHeader(CByteReader& in, std::size_t& count);
    void MarkUsedEntries();
    // Makes the RGBA bytes from the index pixels and the palette.
    void FillRGBA() const;

    std::vector<std::uint8_t> m_Pixels;
    // Indexes still in the buffer the image was read from.
    std::shared_ptr<const std::uint8_t> m_Shared;
    std::size_t m_SharedCount = 0;
    mutable std::vector<std::uint8_t> m_RGBA;
    mutable bool m_RGBAReady = false;
    std::uint32_t m_Revision = 0;
};
