#include "CBfpKeep.h"

#include "CBfpKeepDetail.h"
#include "CAIItem.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CDataPair.h"
#include "CMappedFile.h"
#include "CPolygon.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <ostream>

namespace {
int Difference(std::size_t a, std::size_t b) { return static_cast<int>(static_cast<std::uint32_t>(a - b)); }

// After a section's contents: report nothing here, but keep the bytes up to
// the stated end (or note how far the contents ran past it) and go there.
void Resynchronise(CByteReader& in, std::size_t expected, std::vector<std::uint8_t>& skipped, std::size_t& overrun)
{
    std::size_t pos = in.Tell();
    skipped.clear();
    overrun = 0;
    if (pos < expected) {
        std::size_t n = std::min(expected - pos, in.Remaining());
        skipped = in.ReadVector(n);
    } else if (pos > expected) {
        overrun = pos - expected;
    }
    in.Seek(expected);
}

// Shortens a line to n points.
void TrimLine(CWall* line, std::size_t n)
{
    while (static_cast<std::size_t>(line->GetCount()) > n)
        line->m_Points.RemoveAt(line->GetCount() - 1);
}
} // namespace

using namespace keepfile;

// ---------------------------------------------------------------------------
// Reading

bool CBfpKeep::Load(const std::string& path, std::string* error)
{
    auto file = std::make_unique<CMappedFile>();
    if (!file->Open(path, error))
        return false;
    Read(file->Data(), file->Size(), file.get());
    if (m_KeepSource && m_ReadExact) {
        m_Source = std::move(file);
        m_SourceEdits = EditCount();
    }
    return true;
}

void CBfpKeep::LoadFromBuffer(const std::vector<std::uint8_t>& data) { LoadFromBuffer(data.data(), data.size()); }

void CBfpKeep::LoadFromBuffer(const std::uint8_t* data, std::size_t size) { Read(data, size, nullptr); }

void CBfpKeep::Read(const std::uint8_t* data, std::size_t size, CMappedFile* file)
{
    Clear();
    m_LoadMessages.clear();
    m_ReadExact = true; // until something is reported or mended
    CByteReader in(data, size);
    ReadPhysical(in);
    // The sections are read front to back: the mapped pages behind the
    // reader leave memory as the objects made from them come in.
    if (file)
        file->ReleaseBefore(in.Tell());
    ReadAI(in);
    if (file)
        file->ReleaseBefore(in.Tell());

    m_CameraStart = static_cast<int>(in.Tell());
    m_CameraSize = in.ReadS32();
    std::size_t cameras = Fit(in, static_cast<std::uint32_t>(m_CameraSize) / kCameraRecordSize, kCameraRecordSize);
    m_CameraRecords = in.ReadVector(cameras * kCameraRecordSize);
    if (cameras < static_cast<std::uint32_t>(m_CameraSize) / kCameraRecordSize)
        m_CameraSize = static_cast<std::int32_t>(cameras * kCameraRecordSize +
                                                 static_cast<std::uint32_t>(m_CameraSize) % kCameraRecordSize);

    m_PitLaneStart = static_cast<int>(in.Tell());
    m_PitLaneSize = in.ReadS32();
    std::size_t pitLane = Fit(in, static_cast<std::uint32_t>(m_PitLaneSize) / kPitLaneRecordSize, kPitLaneRecordSize);
    m_PitLaneRecords = in.ReadVector(pitLane * kPitLaneRecordSize);
    if (pitLane < static_cast<std::uint32_t>(m_PitLaneSize) / kPitLaneRecordSize)
        m_PitLaneSize = static_cast<std::int32_t>(pitLane * kPitLaneRecordSize +
                                                  static_cast<std::uint32_t>(m_PitLaneSize) % kPitLaneRecordSize);

    ReadBoundary(in);
    if (in.Truncated())
        m_ReadShort = true;
    if (m_ReadShort) {
        m_ReadExact = false;
        SettleCutShort(size);
    }
    ComputeBounds();
}

void CBfpKeep::SettleCutShort(std::size_t fileSize)
{
    // A section whose contents ran past its stated end shares those bytes
    // with the next one, which is written over them. That holds only while
    // both come out as they were read; in a file that ended early the
    // counts now describe what was kept, so every section is written whole
    // and its size says so.
    if (m_PhysicalOverrun > 0) {
        m_PhysicalOverrun = 0;
        m_PhysicalSize = static_cast<std::int32_t>(PhysicalSize());
    }
    m_AIOverrun = 0;
    CByteWriter ai;
    m_AISize = WriteAI(ai);
    // A section the file ended before starts where the sizes of the ones
    // before it put it, as it will in the saved file; the others keep the
    // place they were read from.
    auto follow = [fileSize](int& start, std::size_t previousStart, std::size_t previousSize) {
        if (static_cast<std::size_t>(start) >= fileSize)
            start = static_cast<int>(previousStart + 4 + previousSize);
    };
    follow(m_AIStart, static_cast<std::size_t>(m_PhysicalStart), static_cast<std::uint32_t>(m_PhysicalSize));
    follow(m_CameraStart, static_cast<std::size_t>(m_AIStart), static_cast<std::uint32_t>(m_AISize));
    follow(m_PitLaneStart, static_cast<std::size_t>(m_CameraStart), m_CameraRecords.size());
    follow(m_Offset5, static_cast<std::size_t>(m_PitLaneStart), m_PitLaneRecords.size());
    // The boundary section holds what was kept of it; its size word says
    // so, or the saved file would read back as damaged again.
    m_BoundarySize = static_cast<std::int32_t>(BoundarySize());
}

std::size_t CBfpKeep::BoundarySize() const
{
    std::size_t size = 8 + static_cast<std::size_t>(m_WallItems.GetCount()) * CWallItem::kFileSize;
    for (int i = 0; i < m_Walls.GetCount(); ++i)
        size += 8 * static_cast<std::size_t>(m_Walls.At<CWall>(i)->GetCount());
    return size;
}

void CBfpKeep::ReadPhysical(CByteReader& in)
{
    std::size_t start = in.Tell();
    m_PhysicalStart = static_cast<int>(start);
    m_PhysicalSize = in.ReadS32();
    for (int& w : m_HeaderWords)
        w = in.ReadU16();
    m_DRows = in.ReadU16();
    for (int& n : m_NumBlocks)
        n = in.ReadU16();
    m_HeaderWord10 = in.ReadU16();
    for (int t = 0; t < 4; ++t)
        ReadBlockTable(in, t);

    m_PointCount = in.ReadU16();
    m_PointWord = in.ReadU16();
    std::size_t points = Fit(in, static_cast<std::size_t>(m_PointCount), 12);
    m_PointCount = static_cast<int>(points);
    KeepLastRunEnded();
    m_Points.Reserve(points);
    CVertex::Reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
        std::int32_t x = in.ReadS32();
        std::int32_t z = in.ReadS32();
        std::int32_t y = in.ReadS32();
        m_Points.Add(new CVertex(Fixed(x), Fixed(y), Fixed(z)));
    }

    m_TriangleCount = in.ReadU16();
    m_TriangleWord = in.ReadU16();
    std::size_t triangles = Fit(in, static_cast<std::size_t>(m_TriangleCount), 8);
    m_TriangleCount = static_cast<int>(triangles);
    m_Triangles.Reserve(triangles);
    CPolygon::Reserve(triangles);
    for (std::size_t i = 0; i < triangles; ++i) {
        CPolygon* t = new CPolygon();
        t->m_P1 = in.ReadU16();
        t->m_P2 = in.ReadU16();
        t->m_P3 = in.ReadU16();
        t->m_SurfaceType = in.ReadU16();
        m_Triangles.Add(t);
    }

    m_IndexCount = in.ReadU16();
    std::size_t indices = Fit(in, static_cast<std::size_t>(m_IndexCount), 2);
    m_IndexCount = static_cast<int>(indices);
    m_IndexTable.resize(indices);
    for (std::uint16_t& v : m_IndexTable)
        v = in.ReadU16();
    m_EndOfSubFile1_1 = in.ReadU16();
    m_EndOfSubFile1_2 = in.ReadU16();
    m_PadWord = 0;
    if (in.Tell() % 4 != 0)
        m_PadWord = in.ReadU16();

    std::size_t expected = SectionEnd(start, m_PhysicalSize);
    if (in.Tell() != expected) {
        m_ReadExact = false;
        m_LoadMessages.push_back(
            CText::Format("Physical Data Mismatch %d %d", static_cast<int>(in.Tell()), static_cast<int>(expected)));
    }
    Resynchronise(in, expected, m_PhysicalSkipped, m_PhysicalOverrun);
    if (in.Truncated() || expected > in.Size()) {
        // The file ends inside the section: it is written as long as what
        // was kept, so that the sections after it read back as written.
        m_PhysicalSize = static_cast<std::int32_t>(PhysicalSize());
        m_PhysicalOverrun = 0;
    }
}

std::size_t CBfpKeep::PhysicalContentsSize() const
{
    std::size_t size = 24;
    for (const BlockTable& table : m_BlockTables)
        for (const auto& record : table)
            size += 4 + 4 * static_cast<std::size_t>(record->m_Pairs.GetCount());
    const std::size_t points = static_cast<std::size_t>(std::min(m_PointCount, m_Points.GetCount()));
    const std::size_t triangles = static_cast<std::size_t>(std::min(m_TriangleCount, m_Triangles.GetCount()));
    return size + 4 + 12 * points + 4 + 8 * triangles + 2 + 2 * m_IndexTable.size() + 4;
}

std::size_t CBfpKeep::PhysicalSize() const
{
    std::size_t size = PhysicalContentsSize();
    if (size % 4 != 0)
        size += 2;
    return size + m_PhysicalSkipped.size() - 4;
}

void CBfpKeep::KeepLastRunEnded()
{
    // A run is read up to the pair that starts what follows it. After the
    // last record of the tables that is the point count and the point word;
    // where the file ended inside the run, or the point count was cut down
    // to the points the file holds, those words as written would not end
    // the run, and it would take them (and more) when read again. The point
    // word, which nothing interprets, then becomes the end mark.
    const BlockRecord* last = nullptr;
    for (const BlockTable& table : m_BlockTables)
        if (!table.empty())
            last = table.back().get();
    if (!last || last->m_A != 0xFFFF || last->m_Pairs.GetCount() >= kMaxRunPairs)
        return;
    if (m_PointCount != 0xFFFF && m_PointWord != kRunEndWord)
        m_PointWord = kRunEndWord;
}

void CBfpKeep::ReadBlockTable(CByteReader& in, int table)
{
    BlockTable& records = m_BlockTables[table];
    std::size_t count = Fit(in, static_cast<std::size_t>(m_NumBlocks[table] / 16), 4);
    if (count < static_cast<std::size_t>(m_NumBlocks[table] / 16))
        m_NumBlocks[table] = static_cast<int>(count) * 16 + m_NumBlocks[table] % 16;
    records.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        if (in.Remaining() < 4) {
            // Runs took the bytes the count reckoned with: the file ends
            // here, and so do the tables. The count says how many records
            // were read (the tables after this one find nothing either).
            m_ReadShort = true;
            m_NumBlocks[table] = static_cast<int>(r) * 16 + m_NumBlocks[table] % 16;
            break;
        }
        auto record = std::make_unique<BlockRecord>();
        record->m_A = in.ReadU16();
        record->m_B = in.ReadU16();
        if (record->m_A == 0xFFFF) {
            // A run: pairs up to the next record, which starts with a pair
            // whose d is 0xFCFC or whose c is 0xFFFF; at most 5001 pairs.
            for (int k = 0; k < kMaxRunPairs && in.Remaining() >= 4; ++k) {
                const std::uint8_t* p = in.Data() + in.Tell();
                int c = p[0] | (p[1] << 8);
                int d = p[2] | (p[3] << 8);
                if (d == kRunEndWord || c == 0xFFFF)
                    break;
                in.Skip(4);
                record->m_Pairs.Add(new CDataPair(c, d));
            }
        }
        records.push_back(std::move(record));
    }
}

CWall* CBfpKeep::ReadLine(CByteReader& in, int count, bool keepRaw)
{
    CWall* line = new CWall();
    std::size_t n = Fit(in, static_cast<std::size_t>(count < 0 ? 0 : count), 8);
    line->m_Points.Reserve(n);
    CVertex::Reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t x = in.ReadS32();
        std::int32_t y = in.ReadS32();
        CVertex* p = new CVertex(Fixed(x), Fixed(y), 0.0);
        if (keepRaw) {
            p->m_U = x;
            p->m_V = y;
        }
        line->m_Points.Add(p);
    }
    return line;
}

std::size_t CBfpKeep::Fit(CByteReader& in, std::size_t count, std::size_t recordSize)
{
    std::size_t n = in.FitCount(count, recordSize);
    if (n < count)
        m_ReadShort = true; // the count promises more than the file holds
    return n;
}

void CBfpKeep::ReadRows(CByteReader& in, int count, std::vector<Row>& rows)
{
    std::size_t n = Fit(in, static_cast<std::size_t>(count < 0 ? 0 : count), 8);
    rows.resize(n);
    for (Row& row : rows)
        for (std::uint16_t& w : row)
            w = in.ReadU16();
}

void CBfpKeep::ReadAI(CByteReader& in)
{
    std::size_t start = in.Tell();
    m_AIStart = static_cast<int>(start);
    m_AISize = in.ReadS32();
    for (int& w : m_AIHeader)
        w = in.ReadU16();
    const int sections = m_AIHeader[3];
    for (int i = 0; i < kAILineCount; ++i)
        m_Lines.Add(ReadLine(in, sections, false));
    std::size_t items = Fit(in, static_cast<std::size_t>(sections), CAIItem::kFileSize);
    m_AIItems.Reserve(items);
    for (std::size_t i = 0; i < items; ++i) {
        CAIItem* item = new CAIItem();
        item->Read(in);
        m_AIItems.Add(item);
    }
    // Where the file ended inside the lines, every line and the items keep
    // as many sections as all of them hold.
    std::size_t held = items;
    for (int i = 0; i < kAILineCount; ++i)
        held = std::min(held, static_cast<std::size_t>(GetLine(i)->GetCount()));
    for (int i = 0; i < kAILineCount; ++i)
        TrimLine(GetLine(i), held);
    while (static_cast<std::size_t>(m_AIItems.GetCount()) > held)
        m_AIItems.RemoveAt(m_AIItems.GetCount() - 1);
    m_AIHeader[3] = static_cast<int>(held);

    std::size_t pitStart = in.Tell();
    for (int& w : m_PitHeader)
        w = in.ReadU16();
    for (int i = 0; i < 3; ++i)
        m_Lines.Add(ReadLine(in, m_PitHeader[1], false));
    ReadRows(in, m_PitHeader[1], m_PitRows);
    EvenUp(kPitLeftWall, 3, m_PitRows, m_PitHeader[1]);

    for (int& w : m_ExtraHeader)
        w = in.ReadU16();
    for (int i = 0; i < 2; ++i)
        m_Lines.Add(ReadLine(in, m_ExtraHeader[1], false));
    ReadRows(in, m_ExtraHeader[1], m_ExtraRows);
    EvenUp(kExtraLine1, 2, m_ExtraRows, m_ExtraHeader[1]);

    for (int g = 0; g < kMaxStallGroups; ++g) {
        std::size_t at = in.Tell();
        int w = in.ReadU16();
        if ((w >> 8) != 3 && (w & 0xFF) != g + 3) {
            // Not a group: the word belongs to what follows.
            in.Seek(at);
            break;
        }
        std::array<int, 4> header = {w, 0, 0, 0};
        for (int k = 1; k < 4; ++k)
            header[static_cast<std::size_t>(k)] = in.ReadU16();
        for (int i = 0; i < 3; ++i)
            m_StallLines.Add(ReadLine(in, header[1], false));
        m_StallRows.emplace_back();
        ReadRows(in, header[1], m_StallRows.back());
        std::size_t rows = m_StallRows.back().size();
        for (int i = 0; i < 3; ++i)
            rows = std::min(rows, static_cast<std::size_t>(m_StallLines.At<CWall>(3 * g + i)->GetCount()));
        if (rows < static_cast<std::size_t>(header[1])) {
            for (int i = 0; i < 3; ++i)
                TrimLine(m_StallLines.At<CWall>(3 * g + i), rows);
            m_StallRows.back().resize(rows);
            header[1] = static_cast<int>(rows);
        }
        m_StallHeaders.push_back(header);
    }
    m_StallGroupCount = static_cast<int>(m_StallHeaders.size());

    for (std::uint32_t& v : m_AITable)
        v = in.ReadU32();

    std::size_t expected = SectionEnd(start, m_AISize);
    std::size_t pos = in.Tell();
    if (pos != expected) {
        m_ReadExact = false;
        m_LoadMessages.push_back(CText::Format("AI Mismatch %dbytes %d %d", Difference(expected, pos),
                                               static_cast<int>(pitStart), static_cast<int>(expected)));
    }
    Resynchronise(in, expected, m_AISkipped, m_AIOverrun);
    // When the file ended inside the section, what follows it was not read
    // from the bytes past its stated end: they are not written twice.
    if (in.Truncated() || expected > in.Size())
        m_AIOverrun = 0;
}

void CBfpKeep::EvenUp(int firstLine, int lines, std::vector<Row>& rows, int& count)
{
    std::size_t held = rows.size();
    for (int i = 0; i < lines; ++i)
        held = std::min(held, static_cast<std::size_t>(GetLine(firstLine + i)->GetCount()));
    if (held >= static_cast<std::size_t>(count))
        return;
    for (int i = 0; i < lines; ++i)
        TrimLine(GetLine(firstLine + i), held);
    rows.resize(held);
    count = static_cast<int>(held);
}

void CBfpKeep::ReadBoundary(CByteReader& in)
{
    std::size_t start = in.Tell();
    m_Offset5 = static_cast<int>(start);
    m_BoundarySize = in.ReadS32();
    m_Wall_u1 = in.ReadU16();
    m_Wall_u2 = in.ReadU16();
    m_Wall_u3 = in.ReadU16();
    m_Wall_u4 = in.ReadU16();
    std::ostream& out = CCoreServices::Out();
    out << "m_Offset5=" << m_Offset5 << std::endl;
    out << "Unk5=" << m_BoundarySize << std::endl;
    out << "m_Wall_u1=" << m_Wall_u1 << std::endl;
    out << "m_Wall_u2=" << m_Wall_u2 << std::endl;
    out << "m_Wall_u3=" << m_Wall_u3 << std::endl;
    out << "m_Wall_u4=" << m_Wall_u4 << std::endl;
    out << "wsize=" << (m_BoundarySize / 16 - 1) << std::endl;

    std::unique_ptr<CWall> wall(ReadLine(in, m_Wall_u3, true));
    m_Wall_u3 = wall->GetCount();
    if (wall->GetCount() > 0)
        m_Walls.Add(std::move(wall));
    std::size_t items = Fit(in, static_cast<std::size_t>(m_Wall_u4), CWallItem::kFileSize);
    m_Wall_u4 = static_cast<int>(items);
    m_WallItems.Reserve(items);
    for (std::size_t i = 0; i < items; ++i) {
        CWallItem* item = new CWallItem(this);
        item->Read(in);
        m_WallItems.Add(item);
    }

    std::size_t expected = SectionEnd(start, m_BoundarySize);
    std::size_t pos = in.Tell();
    if (pos != expected) {
        m_ReadExact = false;
        m_LoadMessages.push_back(CText::Format("Wall Data Mismatch %d %d (delta=%d)", static_cast<int>(pos),
                                               static_cast<int>(expected), Difference(expected, pos)));
    }
    // A stated end past the end of the file, with every point and item the
    // section counts read, is reported but not mended: the size word is
    // written back as it was. Only a file that ran out inside the section's
    // contents is cut (the reader then marks the read as short).
    m_Trailer = in.ReadVector(in.Remaining());
}

void CBfpKeep::ComputeBounds()
{
    bool first = true;
    m_Minimum = CVertex();
    m_Maximum = CVertex();
    for (int i = 0; i < m_Triangles.GetCount(); ++i) {
        CVertex* corners[3];
        GetTriangleCorners(*m_Triangles.At<CPolygon>(i), corners);
        for (const CVertex* p : corners) {
            if (!p)
                continue; // a corner without a point
            if (first) {
                m_Minimum.m_X = m_Maximum.m_X = p->m_X;
                m_Minimum.m_Y = m_Maximum.m_Y = p->m_Y;
                m_Minimum.m_Z = m_Maximum.m_Z = p->m_Z;
                first = false;
            }
            if (p->m_X < m_Minimum.m_X)
                m_Minimum.m_X = p->m_X;
            if (p->m_Y < m_Minimum.m_Y)
                m_Minimum.m_Y = p->m_Y;
            if (p->m_Z < m_Minimum.m_Z)
                m_Minimum.m_Z = p->m_Z;
            if (p->m_X >= m_Maximum.m_X)
                m_Maximum.m_X = p->m_X;
            if (p->m_Y >= m_Maximum.m_Y)
                m_Maximum.m_Y = p->m_Y;
            if (p->m_Z >= m_Maximum.m_Z)
                m_Maximum.m_Z = p->m_Z;
        }
    }
}
