/*
 * Builds files of about a requested size for the hostile-input tests: models, keep files,
 * archives, bitmaps and pictures, each packed with as many counted records per byte as its format
 * allows. Make picks the kind and derives every count from size, capping counts at the limit of
 * their field (65535 for 16-bit counts, 4095 for keep records). The model kinds go through
 * BigFile, which repeats one model until size is reached. The keep kinds write a physical section
 * with Physical and finish with EmptyRest. PpmSize is public so that callers know the picture size
 * that kPpm produces.
 */
#include "CSynthHostile.h"

#include "CByteWriter.h"

#include <algorithm>
#include <string>

namespace {
// One model's header: the tag, two zero words, the block and sub-object counts as 16-bit values,
// and four zero words. That is 32 bytes in all, which is what the size arithmetic in Make relies
// on.
void ModelHeader(CByteWriter& out, int blocks, int subObjects)
{
    out.WriteBytes("M3D", 4);
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteU16(blocks);
    out.WriteU16(subObjects);
    out.WriteU32(0); // texture names
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteU32(0);
}

// An empty sub-object: its name and its 36-byte header with vc vertices.
void SubObject(CByteWriter& out, int vertices)
{
    // The name bytes after "sub" stay zero, so the name is 12 bytes. With 8 bytes of counts and 28
    // zero bytes the header is 36 bytes, and each vertex adds eight 32-bit words, which is 32
    // bytes.
    char name[12] = {'s', 'u', 'b'};
    out.WriteBytes(name, sizeof name);
    out.WriteU16(0);
    out.WriteU16(0);
    out.WriteU16(vertices);
    out.WriteU16(0);
    for (int i = 0; i < 14; ++i)
        out.WriteU16(0);
    for (int v = 0; v < vertices; ++v)
        for (int k = 0; k < 8; ++k)
            out.WriteU32(static_cast<std::uint32_t>(v * 8 + k));
}

// A big file of models, each from make(out), until size is reached.
template <class Make> std::vector<std::uint8_t> BigFile(std::size_t size, Make make)
{
    CByteWriter out;
    // Size is checked only between models, so the output can exceed size by up to one model. With
    // the counts Make chooses, a single model normally covers size by itself.
    while (out.Size() < size) {
        out.WriteU32(1); // a model's leading word
        make(out);
    }
    out.WriteU32(0);
    return out.Take();
}

// The physical section with the given block table words in table 0 and no
// points; then an empty AI section and the rest.
void Physical(CByteWriter& out, int numBlocks0, const std::vector<std::uint16_t>& words)
{
    // Header, table, point and triangle counts, index count, end words.
    std::size_t size = 20 + 2 * words.size() + 14;
    // The rounding counts the 4-byte length prefix. With no words, size is 34; 38 is not a
    // multiple of 4, so size becomes 36 and the section ends 40 bytes in. The trailing pad below
    // agrees with this only when out starts empty, as it does in Make.
    if ((size + 4) % 4 != 0)
        size += 2;
    out.WriteS32(static_cast<std::int32_t>(size));
    for (int i = 0; i < 5; ++i)
        out.WriteU16(0);
    out.WriteU16(numBlocks0);
    for (int i = 0; i < 4; ++i)
        out.WriteU16(0);
    for (std::uint16_t w : words)
        out.WriteU16(w);
    for (int i = 0; i < 7; ++i)
        out.WriteU16(0); // point count and word, triangle count and word, index count, end words
    if (out.Size() % 4 != 0)
        out.WriteU16(0);
}

void EmptyRest(CByteWriter& out, bool withAI)
{
    if (withAI) {
        // 876 bytes: fourteen 16-bit zero words and 212 32-bit zero words, the same tail that
        // kKeepLines writes after its lines.
        out.WriteS32(6 * 2 + 8 * 2 + 212 * 4);
        for (int i = 0; i < 6 + 8; ++i)
            out.WriteU16(0);
        for (int i = 0; i < 212; ++i)
            out.WriteU32(0);
    }
    // Three length words follow; the last one is 8, and exactly two 32-bit words come after it.
    out.WriteS32(0); // cameras
    out.WriteS32(0); // pit lane
    out.WriteS32(8); // boundary
    out.WriteU32(0);
    out.WriteU32(0);
}
} // namespace

const char* CSynthHostile::Name(Kind kind)
{
    static const char* const names[kKindCount] = {"big file: info blocks",
                                                  "big file: sub-objects",
                                                  "big file: vertices",
                                                  "keep: block runs",
                                                  "keep: block records",
                                                  "keep: AI lines",
                                                  "archive: images",
                                                  "archive: pixels",
                                                  "damage",
                                                  "lap",
                                                  "bitmap",
                                                  "PPM"};
    // A kind outside the range gets an empty string, not a null pointer.
    return kind >= 0 && kind < kKindCount ? names[kind] : "";
}

void CSynthHostile::PpmSize(std::size_t size, int& width, int& height)
{
    width = 256;
    // For example, size 1,000,000 gives 1,000,000 / 768 = 1302 rows and 999,936 pixel bytes. Below
    // 768 the height stays 1, and from about 50 MB up it stops at 65535.
    height = static_cast<int>(std::min<std::size_t>(65535, std::max<std::size_t>(1, size / (3 * 256))));
}

std::vector<std::uint8_t> CSynthHostile::Make(Kind kind, std::size_t size)
{
    switch (kind) {
    case kBigFileBlocks:
        return BigFile(size, [size](CByteWriter& out) {
            // Each info block is 2 bytes, so size/2+1 blocks alone exceed size. For size 1000 that
            // is 501 blocks, and the model takes 4 + 32 + 1002 = 1038 bytes.
            const int blocks = static_cast<int>(std::min<std::size_t>(65535, size / 2 + 1));
            ModelHeader(out, blocks, 0);
            for (int i = 0; i < blocks; ++i)
                out.WriteU16(2);
        });
    case kBigFileSubObjects:
        return BigFile(size, [size](CByteWriter& out) {
            // Each empty sub-object costs 48 bytes, so size/48+1 of them fill size within one
            // model.
            const int subs = static_cast<int>(std::min<std::size_t>(65535, size / 48 + 1));
            ModelHeader(out, 0, subs);
            for (int i = 0; i < subs; ++i)
                SubObject(out, 0);
        });
    case kBigFileVertices:
        return BigFile(size, [size](CByteWriter& out) {
            // Each sub-object here takes 48 + 32 * 1000 bytes, so size 100,000 gives 4 sub-objects
            // of 1000 vertices each.
            const int subs = static_cast<int>(std::min<std::size_t>(65535, size / (48 + 32 * 1000) + 1));
            ModelHeader(out, 0, subs);
            for (int i = 0; i < subs; ++i)
                SubObject(out, 1000);
        });
    case kKeepPairs:
    case kKeepRecords: {
        // Table 0 holds at most 4095 records; a run holds at most 5001 pairs.
        const bool runs = kind == kKeepPairs;
        // A run record is its marker word, its index word and 5001 two-word pairs, 20,008 bytes in
        // all; a plain record is 4 bytes. Because of the 4095 cap, kKeepRecords stops at 16,380
        // bytes of table, so large sizes give smaller files than asked for.
        const std::size_t perRecord = runs ? 4 + 4 * 5001 : 4;
        const int records = static_cast<int>(std::min<std::size_t>(4095, size / perRecord + 1));
        std::vector<std::uint16_t> words;
        // perRecord / 2 is exactly the number of words each record pushes, so the vector never
        // reallocates.
        words.reserve(static_cast<std::size_t>(records) * perRecord / 2);
        for (int r = 0; r < records; ++r) {
            words.push_back(runs ? 0xFFFF : 1);
            words.push_back(static_cast<std::uint16_t>(r));
            if (runs)
                for (int k = 0; k < 5001; ++k) {
                    words.push_back(static_cast<std::uint16_t>(k));
                    words.push_back(1);
                }
        }
        CByteWriter out;
        Physical(out, records * 16, words);
        EmptyRest(out, true);
        return out.Take();
    }
    case kKeepLines: {
        // Per section: a point of each of the five lines and an item.
        const int sections = static_cast<int>(std::min<std::size_t>(65535, size / (5 * 8 + 8) + 1));
        CByteWriter out;
        Physical(out, 0, {});
        // The AI section goes into its own writer so that its length can be written ahead of it.
        // EmptyRest is then called without adding a second AI section.
        CByteWriter ai;
        ai.WriteU16(0);
        ai.WriteU16(0);
        ai.WriteU16(0);
        ai.WriteU16(sections);
        ai.WriteU16(0);
        ai.WriteU16(0);
        for (int line = 0; line < 5; ++line)
            for (int i = 0; i < sections; ++i) {
                ai.WriteS32(i * 65535);
                ai.WriteS32(line * 65535);
            }
        for (int i = 0; i < sections; ++i) {
            ai.WriteU32(static_cast<std::uint32_t>(i));
            ai.WriteU32(0);
        }
        for (int i = 0; i < 8; ++i)
            ai.WriteU16(0); // pit and extra headers
        for (int i = 0; i < 212; ++i)
            ai.WriteU32(0);
        out.WriteS32(static_cast<std::int32_t>(ai.Size()));
        out.WriteBytes(ai.Data());
        EmptyRest(out, false);
        return out.Take();
    }
    case kArchiveImages:
    case kArchivePixels: {
        const bool pixels = kind == kArchivePixels;
        // An empty image costs a 24-byte name entry and a 16-byte header, which is the 40 used
        // here. kArchivePixels instead makes one 256-wide image with size/256+1 rows; for example,
        // 65,536 gives 257 rows.
        const int images = pixels ? 1 : static_cast<int>(std::min<std::size_t>(65535, size / 40 + 1));
        const int width = pixels ? 256 : 0;
        const int height = pixels ? static_cast<int>(std::min<std::size_t>(65535, size / 256 + 1)) : 0;
        CByteWriter out;
        out.WriteU16(images);
        out.WriteU32(0);
        for (int i = 0; i < images; ++i) {
            char entry[24] = {};
            std::string name = "im" + std::to_string(i);
            // Copying at most 23 characters leaves the last byte of the entry zero.
            name.copy(entry, 23);
            out.WriteBytes(entry, sizeof entry);
        }
        for (int i = 0; i < images; ++i) {
            out.WriteU32(0);
            out.WriteU16(width);
            out.WriteU16(height);
            for (int k = 0; k < 3; ++k)
                out.WriteU16(0);
            // The palette count is 256 only for the pixel image. Its 256 grey entries and width x
            // height index bytes follow.
            out.WriteU16(pixels ? 256 : 0);
            if (pixels) {
                for (int c = 0; c < 256; ++c)
                    out.WriteU32(static_cast<std::uint32_t>(c * 0x010101));
                std::uint8_t* p = out.Append(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
                for (std::size_t k = 0; k < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++k)
                    p[k] = static_cast<std::uint8_t>(k * 7);
            }
        }
        return out.Take();
    }
    case kDamage:
    case kLap: {
        // Both kinds are a repeating byte pattern of exactly size bytes, with no header.
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 13);
        return bytes;
    }
    case kBitmap: {
        const int width = 1024;
        // A row of 1024 one-byte pixels is already a multiple of 4, so rows need no padding. Size
        // 10,000 gives 10 rows and 10,240 pixel bytes after 1078 bytes of headers and palette.
        const int height = static_cast<int>(std::min<std::size_t>(65535, size / width + 1));
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        CByteWriter out;
        out.WriteU16(0x4D42);
        // The file size and the pixel offset both count the 14-byte file header, the 40-byte info
        // header and 256 four-byte palette entries.
        out.WriteU32(static_cast<std::uint32_t>(14 + 40 + 1024 + pixels));
        out.WriteU32(0);
        out.WriteU32(14 + 40 + 1024);
        out.WriteU32(40);
        out.WriteS32(width);
        out.WriteS32(height);
        out.WriteU16(1);
        out.WriteU16(8);
        out.WriteU32(0);
        out.WriteU32(static_cast<std::uint32_t>(pixels));
        for (int i = 0; i < 4; ++i)
            out.WriteU32(0);
        for (int c = 0; c < 256; ++c)
            out.WriteU32(static_cast<std::uint32_t>(c * 0x010101));
        std::uint8_t* p = out.Append(pixels);
        for (std::size_t k = 0; k < pixels; ++k)
            p[k] = static_cast<std::uint8_t>(k);
        return out.Take();
    }
    case kPpm: {
        int width = 0, height = 0;
        PpmSize(size, width, height);
        std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        CByteWriter out;
        out.WriteBytes(header.data(), header.size());
        // Three bytes per pixel with no row padding, so the pixel data is exactly width x height x
        // 3 bytes.
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
        std::uint8_t* p = out.Append(n);
        // Many colours: the palette fills and every later pixel searches it.
        for (std::size_t k = 0; k < n; ++k)
            p[k] = static_cast<std::uint8_t>(k * 31 + k / 769);
        return out.Take();
    }
    case kKindCount:
        break;
    }
    // Reached for kKindCount and for any value outside the enum; the caller gets an empty vector.
    return {};
}
