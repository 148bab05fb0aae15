#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One 256-colour Windows bitmap in memory: the two headers as they stand in
// a BMP file, a 256-entry colour table and the pixel rows (each padded to a
// multiple of 4 bytes, bottom row of the picture first). Loads and saves
// uncompressed 256-colour BMP files; failures are printed on the standard
// output.
class CBmpFile {
public:
    struct FileHeader {
        std::uint16_t type = 0; // "BM"
        std::uint32_t size = 0;
        std::uint16_t reserved1 = 0;
        std::uint16_t reserved2 = 0;
        std::uint32_t offBits = 0;
    };
    struct InfoHeader {
        std::uint32_t size = 0;
        std::int32_t width = 0;
        std::int32_t height = 0; // positive: bottom row first
        std::uint16_t planes = 0;
        std::uint16_t bitCount = 0;
        std::uint32_t compression = 0;
        std::uint32_t sizeImage = 0;
        std::int32_t xPelsPerMeter = 0;
        std::int32_t yPelsPerMeter = 0;
        std::uint32_t clrUsed = 0;
        std::uint32_t clrImportant = 0;
    };
    enum { kTypeBM = 0x4D42, kFileHeaderSize = 14, kInfoHeaderSize = 40, kColourTableSize = 1024 };

    CBmpFile();
    ~CBmpFile();
    CBmpFile(const CBmpFile&) = delete;
    CBmpFile& operator=(const CBmpFile&) = delete;

    // Prepares an 8-bit image of width x height (each taken as 16 bits),
    // all pixels 0. sourceRows, when given, holds height rows of width
    // bytes, top row of the picture first. False when out of memory.
    bool SetImage(int width, int height, const std::uint8_t* sourceRows);
    // 256 entries of blue, green, red, reserved.
    void SetPalette(const std::uint8_t table[kColourTableSize]);

    bool Load(const std::string& path);
    // Writes the file as loaded or built: bottom row first, as a bitmap with
    // a positive height is read by every program.
    bool Save(const std::string& path) const;

    bool IsBitmap() const { return m_FileHeader.type == kTypeBM; }
    bool IsSupportedFormat() const;
    // Reverses the order of the rows; false (with a printed line) when the
    // row buffer cannot be had.
    bool InvertRows();
    void FreePixels();

    // Bytes per row: width (as 16 bits) rounded up to a multiple of 4.
    int GetStride() const;
    std::uint8_t* GetPixels() { return m_Pixels.get(); }
    const std::uint8_t* GetPixels() const { return m_Pixels.get(); }
    std::size_t GetPixelSize() const { return m_PixelSize; }
    const std::uint8_t* GetColourTable() const { return m_ColourTable; }

    FileHeader m_FileHeader;
    InfoHeader m_InfoHeader;

private:
    void Clear();

    std::uint8_t m_ColourTable[kColourTableSize];
    std::unique_ptr<std::uint8_t[]> m_Pixels;
    std::size_t m_PixelSize = 0;
};
