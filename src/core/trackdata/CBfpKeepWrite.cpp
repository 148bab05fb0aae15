/*
 * Serializes a CBfpKeep back to the keep file layout and saves it through an atomic file. Write
 * emits the sections in file order: physical, AI, camera, pit lane, boundary, trailer. Only the AI
 * size field is recomputed: that section is built in its own writer and its size is patched in at
 * its start. Every other section size is written as stored. Save goes through WriteForSave, which
 * either copies the unchanged source bytes or streams a fresh Write into the temporary file; Save
 * then reports the AI size and commits.
 */
#include "CBfpKeep.h"

#include "CBfpKeepDetail.h"
#include "CAIItem.h"
#include "CAtomicFile.h"
#include "CByteWriter.h"
#include "CDataPair.h"
#include "CFileIO.h"
#include "CMappedFile.h"
#include "CPolygon.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"
#include "CReport.h"
#include "CCoreServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ostream>

namespace {
void PutU16(std::uint8_t* d, int v)
{
    // Low byte first: 0x1234 stores 0x34, then 0x12; bits above 16 are dropped.
    d[0] = static_cast<std::uint8_t>(v & 0xFF);
    d[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void PutS32(std::uint8_t* d, std::int32_t v)
{
    // Going through uint32 keeps the shifts defined for negatives: -2 becomes 0xFFFFFFFE and is
    // stored FE FF FF FF.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    d[0] = static_cast<std::uint8_t>(u & 0xFF);
    d[1] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
    d[2] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
    d[3] = static_cast<std::uint8_t>(u >> 24);
}
} // namespace

using namespace keepfile;

// ---------------------------------------------------------------------------
// Writing

std::size_t CBfpKeep::EstimateSize() const
{
    // This is a reserve hint only. It allows 12 bytes per point and 8 per triangle as
    // WritePhysical appends them, 8 per AI line point as WriteLine appends them, raw blocks at
    // their byte size, and 4096 for headers and tables.
    std::size_t estimate = 4096 + static_cast<std::size_t>(m_Points.GetCount()) * 12 +
                           static_cast<std::size_t>(m_Triangles.GetCount()) * 8 + m_CameraRecords.size() +
                           m_PitLaneRecords.size() + m_Trailer.size() + m_PhysicalSkipped.size() + m_AISkipped.size() +
                           static_cast<std::size_t>(m_WallItems.GetCount()) * CWallItem::kFileSize;
    for (int i = 0; i < m_Lines.GetCount(); ++i)
        estimate += static_cast<std::size_t>(m_Lines.At<CWall>(i)->GetCount()) * 8;
    estimate += static_cast<std::size_t>(m_AIItems.GetCount()) * CAIItem::kFileSize;
    return estimate;
}

std::vector<std::uint8_t> CBfpKeep::Serialize(int* newAISize)
{
    CByteWriter out;
    out.Reserve(EstimateSize());
    // Write returns the AI section size it patched in; Serialize passes it back through newAISize
    // when that is given.
    int aiSize = Write(out);
    if (newAISize)
        *newAISize = aiSize;
    return out.Take();
}

int CBfpKeep::Write(CByteWriter& out)
{
    // The physical section starts the file. Its contents go straight out,
    // unless they ran into the AI data when read: then only the bytes up to
    // the section's stated end are written here.
    if (m_PhysicalOverrun == 0) {
        WritePhysical(out);
    } else {
        CByteWriter section;
        WritePhysical(section);
        const std::vector<std::uint8_t>& bytes = section.Data();
        // The copy is capped at the smaller of the built length and the SectionEnd value for the
        // stated physical size.
        out.WriteBytes(bytes.data(), std::min(bytes.size(), SectionEnd(0, m_PhysicalSize)));
    }
    // The AI section is built apart: its size is known only at its end.
    CByteWriter ai;
    int aiSize = WriteAI(ai);
    out.WriteBytes(ai.Data());
    // Camera and pit lane sections go out as their stored size followed by their stored raw bytes,
    // not rebuilt.
    out.WriteS32(m_CameraSize);
    out.WriteBytes(m_CameraRecords);
    out.WriteS32(m_PitLaneSize);
    out.WriteBytes(m_PitLaneRecords);
    WriteBoundary(out);
    out.WriteBytes(m_Trailer);
    return aiSize;
}

void CBfpKeep::WritePhysical(CByteWriter& out) const
{
    // The section starts at offset 0 of the file; the writer may stream, so
    // the position for the pad word is counted.
    out.WriteS32(m_PhysicalSize);
    // The header is the stored size, then the header words, m_DRows, the four block counts and
    // m_HeaderWord10, each as a 16-bit word. After it come the block tables as record words, then
    // pairs.
    for (int w : m_HeaderWords)
        out.WriteU16(w);
    out.WriteU16(m_DRows);
    for (int n : m_NumBlocks)
        out.WriteU16(n);
    out.WriteU16(m_HeaderWord10);
    for (const BlockTable& table : m_BlockTables) {
        for (const auto& record : table) {
            out.WriteU16(record->m_A);
            out.WriteU16(record->m_B);
            const int pairs = record->m_Pairs.GetCount();
            for (int k = 0; k < pairs; ++k) {
                const CDataPair* pair = record->m_Pairs.At<CDataPair>(k);
                out.WriteU16(pair->m_C);
                out.WriteU16(pair->m_D);
            }
        }
    }
    out.WriteU16(m_PointCount);
    out.WriteU16(m_PointWord);
    // The stored m_PointCount is written as is, followed by at most the smaller of it and the list
    // size. Each point takes 12 bytes of fixed-point X, Z, Y.
    const int points = std::min(m_PointCount, m_Points.GetCount());
    for (int i = 0; i < points; ++i) {
        const CVertex* p = m_Points.At<CVertex>(i);
        std::uint8_t* d = out.Append(12);
        PutS32(d, CFixedPoint::FromDouble(p->m_X));
        PutS32(d + 4, CFixedPoint::FromDouble(p->m_Z));
        PutS32(d + 8, CFixedPoint::FromDouble(p->m_Y));
    }
    out.WriteU16(m_TriangleCount);
    out.WriteU16(m_TriangleWord);
    const int triangles = std::min(m_TriangleCount, m_Triangles.GetCount());
    for (int i = 0; i < triangles; ++i) {
        const CPolygon* t = m_Triangles.At<CPolygon>(i);
        // Each triangle takes 8 bytes: three point indices, then the surface type, 16 bits each.
        std::uint8_t* d = out.Append(8);
        PutU16(d, t->m_P1);
        PutU16(d + 2, t->m_P2);
        PutU16(d + 4, t->m_P3);
        PutU16(d + 6, t->m_SurfaceType);
    }
    out.WriteU16(m_IndexCount);
    for (std::uint16_t v : m_IndexTable)
        out.WriteU16(v);
    out.WriteU16(m_EndOfSubFile1_1);
    out.WriteU16(m_EndOfSubFile1_2);
    // The pad word goes out only when PhysicalContentsSize() is not a multiple of 4.
    if (PhysicalContentsSize() % 4 != 0)
        out.WriteU16(m_PadWord);
    out.WriteBytes(m_PhysicalSkipped);
}

void CBfpKeep::WriteLine(CByteWriter& out, const CWall* line, int limit)
{
    if (!line)
        return;
    // A null line writes nothing. limit caps the points, so pit, extra and stall lines write at
    // most their header's second word of points, each 8 bytes of X then Y.
    int n = std::min(line->GetCount(), limit);
    for (int i = 0; i < n; ++i) {
        const CVertex* p = line->m_Points.At<CVertex>(i);
        std::uint8_t* d = out.Append(8);
        PutS32(d, CFixedPoint::FromDouble(p->m_X));
        PutS32(d + 4, CFixedPoint::FromDouble(p->m_Y));
    }
}

int CBfpKeep::WriteAI(CByteWriter& out)
{
    // out holds this section only.
    if (CWall* first = GetLine(0))
        m_AIHeader[3] = first->GetCount();
    // This stored size is only a placeholder; PatchU32 overwrites it with the built size at the
    // end.
    out.WriteS32(m_AISize);
    for (int w : m_AIHeader)
        out.WriteU16(w);
    for (int i = 0; i < kAILineCount; ++i)
        WriteLine(out, GetLine(i), INT_MAX);
    for (int i = 0; i < m_AIItems.GetCount(); ++i)
        m_AIItems.At<CAIItem>(i)->Write(out);

    for (int w : m_PitHeader)
        out.WriteU16(w);
    // Both pit walls and the pit rows are capped by m_PitHeader[1]. For example, with 50 there, a
    // 60-point wall writes 50 points and at most 50 rows follow.
    for (int i = kPitLeftWall; i <= kPitRightWall; ++i)
        WriteLine(out, GetLine(i), m_PitHeader[1]);
    for (std::size_t r = 0; r < m_PitRows.size() && r < static_cast<std::size_t>(m_PitHeader[1]); ++r)
        for (std::uint16_t w : m_PitRows[r])
            out.WriteU16(w);

    for (int w : m_ExtraHeader)
        out.WriteU16(w);
    for (int i = kExtraLine1; i <= kExtraLine2; ++i)
        WriteLine(out, GetLine(i), m_ExtraHeader[1]);
    for (std::size_t r = 0; r < m_ExtraRows.size() && r < static_cast<std::size_t>(m_ExtraHeader[1]); ++r)
        for (std::uint16_t w : m_ExtraRows[r])
            out.WriteU16(w);

    // Stall lines go in groups of three, so 7 lines give 2 groups and the seventh line is not
    // written. Groups also stop at the number of stored headers.
    m_StallGroupCount = m_StallLines.GetCount() / 3;
    for (int g = 0; g < m_StallGroupCount && g < static_cast<int>(m_StallHeaders.size()); ++g) {
        const std::array<int, 4>& header = m_StallHeaders[static_cast<std::size_t>(g)];
        for (int w : header)
            out.WriteU16(w);
        for (int i = 0; i < 3; ++i)
            WriteLine(out, m_StallLines.At<CWall>(3 * g + i), header[1]);
        const std::vector<Row>& rows = m_StallRows[static_cast<std::size_t>(g)];
        for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(header[1]); ++r)
            for (std::uint16_t w : rows[r])
                out.WriteU16(w);
    }

    for (std::uint32_t v : m_AITable)
        out.WriteU32(v);
    out.WriteBytes(m_AISkipped);
    // The size counts the bytes after the 4-byte size field.
    std::size_t size = out.Size() - 4;
    if (m_AIOverrun > 0) {
        // The contents ran into the camera section when read; those bytes
        // are written with that section.
        size -= std::min(m_AIOverrun, size);
        // Example: with 1004 bytes built, size is 1000; an overrun of 16 makes it 984, and the
        // section is cut to 988 bytes, dropping the last 16. The min keeps size from going below
        // zero.
        std::vector<std::uint8_t> bytes = out.Take();
        bytes.resize(size + 4);
        out.WriteBytes(bytes);
    }
    out.PatchU32(0, static_cast<std::uint32_t>(size));
    return static_cast<int>(size);
}

void CBfpKeep::WriteBoundary(CByteWriter& out) const
{
    // The stored boundary size is written unchanged, then four unnamed words, every wall's points
    // in full, and each wall item's record.
    out.WriteS32(m_BoundarySize);
    out.WriteU16(m_Wall_u1);
    out.WriteU16(m_Wall_u2);
    out.WriteU16(m_Wall_u3);
    out.WriteU16(m_Wall_u4);
    for (int i = 0; i < m_Walls.GetCount(); ++i)
        WriteLine(out, m_Walls.At<CWall>(i), INT_MAX);
    for (int i = 0; i < m_WallItems.GetCount(); ++i)
        m_WallItems.At<CWallItem>(i)->Write(out);
}

// The source bytes are reused only when there is a source, the edit count still equals the one
// recorded at the read, and the source reports itself unchanged.
bool CBfpKeep::WritesSource() const { return m_Source && EditCount() == m_SourceEdits && m_Source->Unchanged(); }

std::string CBfpKeep::SizeText(int newSize) const { return CText::Format("Unk2=%d Size=%d", m_AISize, newSize); }

bool CBfpKeep::WriteForSave(const std::string& path, CAtomicFile& file, int& newSize, std::string* error)
{
    // If the file cannot be opened, nothing is written and error holds the reason.
    if (!file.Open(path, error))
        return false;
    if (WritesSource()) {
        // Unedited since an exact read: the file's own bytes, AI size and
        // all.
        m_Source->WriteTo(file);
        newSize = m_AISize;
    } else {
        // The bytes stream into the temporary file as they are made.
        CByteWriter out;
        out.SetSink(&file);
        newSize = Write(out);
        out.Flush();
    }
    return true;
}

bool CBfpKeep::Save(const std::string& path, std::string* error, SizeNote note, CReport* report)
{
    std::string why;
    CAtomicFile file;
    int newSize = 0;
    bool ok = WriteForSave(path, file, newSize, &why);
    // When the open failed, Serialize still runs so the size message below shows the AI size a
    // write would have given.
    if (!ok)
        Serialize(&newSize);
    // The size is reported before the commit, so it appears even when the save then fails.
    if (note == SizeNote::Message) {
        if (report)
            report->Message(SizeText(newSize));
    } else {
        CCoreServices::Out() << SizeText(newSize) << std::endl;
    }
    if (ok)
        ok = file.Commit(&why); // fails with the reason when a write failed
    // On failure the reason goes to error. It also goes to the report as a message and a trace, or
    // to the core output stream when there is no report, and false is returned.
    if (!ok) {
        if (error)
            *error = why;
        if (report) {
            report->Message("Failed to Save Keep file\n" + why);
            report->Trace(why);
        } else {
            CCoreServices::Out() << why << std::endl;
        }
        return false;
    }
    return true;
}
