/*
 * Serialises CKeepBytes into a keep file: the physical section, the AI section with its pit and
 * extra point tables, the camera and pit-lane records, the boundary and the trailer. The physical
 * and AI sections open with a size word that is written as zero and patched once their length is
 * known. The test's delta is added to it so a wrong size can be made on purpose. Build notes each
 * section's start in the mutable offset fields.
 */
#include "CKeepBytes.h"

#include "CByteWriter.h"
#include "CFixedPoint.h"

namespace {
void Pair(CByteWriter& out, double x, double y)
{
    out.WriteS32(CFixedPoint::FromDouble(x));
    out.WriteS32(CFixedPoint::FromDouble(y));
}
} // namespace

std::vector<std::uint8_t> CKeepBytes::Record(int words, std::int32_t base)
{
    CByteWriter out;
    for (int w = 0; w < words; ++w)
        out.WriteS32(base + w);
    return out.Data();
}

std::vector<std::uint8_t> CKeepBytes::Build() const
{
    CByteWriter out;
    out.WriteU32(0);
    for (int w : header)
        out.WriteU16(w);
    out.WriteU16(dRows);
    for (int n : numBlocks)
        out.WriteU16(n);
    out.WriteU16(word10);
    for (std::uint16_t w : blockWords)
        out.WriteU16(w);
    out.WriteU16(static_cast<int>(points.size()));
    out.WriteU16(0x99);
    for (const auto& p : points)
        for (std::int32_t v : p)
            out.WriteS32(v);
    out.WriteU16(static_cast<int>(triangles.size()));
    out.WriteU16(0x98);
    for (const auto& t : triangles)
        for (std::uint16_t v : t)
            out.WriteU16(v);
    out.WriteU16(static_cast<int>(index.size()));
    for (std::uint16_t v : index)
        out.WriteU16(v);
    out.WriteU16(end1);
    out.WriteU16(end2);
    // Added only when the size so far is not a multiple of 4; every earlier write is 2 or 4 bytes,
    // so one 16-bit word aligns it.
    if (out.Size() % 4 != 0)
        out.WriteU16(padWord);
    out.WriteBytes(physicalExtra);
    // The size leaves out the 4-byte size word itself; e.g. 40 bytes written in all give 36, plus
    // physicalSizeDelta.
    out.PatchU32(0, static_cast<std::uint32_t>(static_cast<int>(out.Size()) - 4 + physicalSizeDelta));

    aiStart = out.Size();
    out.WriteU32(0);
    for (int w : {10, 11, 12, aiSections, 14, 15})
        out.WriteU16(w);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < aiSections; ++i)
            Pair(out, AIX(j, i), AIY(j, i));
    for (int i = 0; i < aiSections; ++i) {
        out.WriteByte(i);
        out.WriteByte(i + 1);
        out.WriteByte(i + 2);
        out.WriteByte(250);
        out.WriteS32(i == 2 ? -5 : i * 1000);
    }
    pitStart = out.Size();
    for (int w : {21, pitPoints, 23, 24})
        out.WriteU16(w);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < pitPoints; ++i)
            Pair(out, 500.0 + j, i);
    for (int i = 0; i < pitPoints * 4; ++i)
        out.WriteU16(i);
    for (int w : {31, extraPoints, 33, 34})
        out.WriteU16(w);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < extraPoints; ++i)
            Pair(out, 600.0 + j, i);
    for (int i = 0; i < extraPoints * 4; ++i)
        out.WriteU16(100 + i);
    for (std::uint16_t w : stallWords)
        out.WriteU16(w);
    for (int i = 0; i < 212; ++i)
        out.WriteU32(static_cast<std::uint32_t>(i == 0 ? 0 : 1000 + i));
    out.WriteBytes(aiExtra);
    out.PatchU32(aiStart, static_cast<std::uint32_t>(static_cast<int>(out.Size() - aiStart) - 4 + aiSizeDelta));

    cameraStart = out.Size();
    // A negative cameraSize means the real byte count is written; any other value is written as
    // given, so a test can declare a size that disagrees with the bytes.
    out.WriteS32(cameraSize < 0 ? static_cast<int>(cameraBytes.size()) : cameraSize);
    out.WriteBytes(cameraBytes);
    out.WriteS32(pitLaneSize < 0 ? static_cast<int>(pitLaneBytes.size()) : pitLaneSize);
    out.WriteBytes(pitLaneBytes);

    boundaryStart = out.Size();
    // 8 header bytes (four 16-bit words) plus 8 per point and 16 per wall item; with the defaults,
    // 8 + 3·8 + 2·16 = 64.
    out.WriteS32(static_cast<int>(8 + boundaryPoints * 8 + wallItems.size() * 16) + boundarySizeDelta);
    out.WriteU16(0x0A);
    out.WriteU16(0x0B);
    out.WriteU16(boundaryPoints);
    out.WriteU16(static_cast<int>(wallItems.size()));
    for (int k = 0; k < boundaryPoints; ++k)
        Pair(out, k, 2.0 * k);
    for (const auto& item : wallItems)
        for (std::uint16_t w : item)
            out.WriteU16(w);
    out.WriteBytes(trailer);
    return out.Data();
}
