#include "CBfpKeep.h"

#include "CAIItem.h"
#include "CAtomicFile.h"
#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CDataPair.h"
#include "CFileIO.h"
#include "CMappedFile.h"
#include "CFixedPoint.h"
#include "CPolygon.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"
#include "IPrompts.h"
#include "ISettingsStore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ostream>
#include <utility>

namespace {
const char* const kSection = "Settings";

struct FlagKey {
    const char* key;
    bool CBfpKeep::*flag;
    bool defaultValue;
};

const FlagKey kFlags[] = {
    {"showAI", &CBfpKeep::m_ShowAI, true},
    {"showTrack", &CBfpKeep::m_ShowTrack, true},
    {"showBestLine", &CBfpKeep::m_ShowBestLine, true},
    {"showOvertakingLine", &CBfpKeep::m_ShowOvertakingLine, true},
    {"showPassingLine", &CBfpKeep::m_ShowPassingLine, true},
    {"showPit", &CBfpKeep::m_ShowPit, true},
    {"ShowHeightMap", &CBfpKeep::m_ShowHeightMap, false},
    {"showAsWatermark", &CBfpKeep::m_ShowAsWatermark, false},
    {"showWalls", &CBfpKeep::m_ShowWalls, true},
    {"showStalls", &CBfpKeep::m_ShowStalls, true},
    {"showCameras", &CBfpKeep::m_ShowCameras, true},
    {"showPodiumCamera", &CBfpKeep::m_ShowPodiumCamera, true},
    {"showNumbers", &CBfpKeep::m_ShowNumbers, true},
};

double Fixed(std::int32_t v) { return CFixedPoint::ToDouble(v); }

void PutU16(std::uint8_t* d, int v)
{
    d[0] = static_cast<std::uint8_t>(v & 0xFF);
    d[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void PutS32(std::uint8_t* d, std::int32_t v)
{
    std::uint32_t u = static_cast<std::uint32_t>(v);
    d[0] = static_cast<std::uint8_t>(u & 0xFF);
    d[1] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
    d[2] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
    d[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t Word32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    const std::uint8_t* p = bytes.data() + at;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Where a section that starts at start with the given size word ends.
std::size_t SectionEnd(std::size_t start, std::int32_t size)
{
    std::uint64_t end = static_cast<std::uint64_t>(start) + 4u + static_cast<std::uint32_t>(size);
    return end > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(end);
}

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

// a - b as the messages show it: the low 32 bits, without overflowing.
int Difference(std::size_t a, std::size_t b) { return static_cast<int>(static_cast<std::uint32_t>(a - b)); }

// Shortens a line to n points.
void TrimLine(CWall* line, std::size_t n)
{
    while (static_cast<std::size_t>(line->GetCount()) > n)
        line->m_Points.RemoveAt(line->GetCount() - 1);
}

// Inserts count objects made by make() directly after position index of
// list: the tail comes off the end (cheap), the new objects go on, the tail
// goes back, so a large insertion costs no more than the list's length.
template <class Make> void InsertAfterPosition(CVector& list, int index, int count, Make make)
{
    std::vector<std::pair<CObject*, bool>> tail;
    tail.reserve(static_cast<std::size_t>(list.GetCount() - index - 1));
    while (list.GetCount() > index + 1) {
        bool owned = true;
        CObject* o = list.DetachAt(list.GetCount() - 1, &owned);
        tail.emplace_back(o, owned);
    }
    list.Reserve(static_cast<std::size_t>(list.GetCount()) + static_cast<std::size_t>(count) + tail.size());
    for (int k = 0; k < count; ++k)
        list.Add(make());
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        if (it->second)
            list.Add(it->first);
        else
            list.AddReference(it->first);
    }
}

// Removes (and deletes) the entries at positions from..to that exist.
void RemovePositions(CVector& list, int from, int to)
{
    int lo = std::max(from, 0);
    int hi = std::min(to, list.GetCount() - 1);
    if (lo > hi)
        return;
    std::vector<std::pair<CObject*, bool>> tail;
    while (list.GetCount() > hi + 1) {
        bool owned = true;
        CObject* o = list.DetachAt(list.GetCount() - 1, &owned);
        tail.emplace_back(o, owned);
    }
    for (int k = hi; k >= lo; --k)
        list.RemoveAt(k);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        if (it->second)
            list.Add(it->first);
        else
            list.AddReference(it->first);
    }
}
} // namespace

CBfpKeep::CBfpKeep() : CDisplayItem(kBfpKeep)
{
    ISettingsStore& s = CCoreServices::Settings();
    for (const FlagKey& f : kFlags)
        this->*f.flag = s.GetFlag(kSection, f.key, f.defaultValue);
    // The numbers start on whatever the store says.
    m_ShowNumbers = true;
}

CBfpKeep::~CBfpKeep()
{
    ISettingsStore& s = CCoreServices::Settings();
    for (const FlagKey& f : kFlags)
        s.WriteFlag(kSection, f.key, this->*f.flag);
    if (m_TreeEntry && m_Tree)
        m_Tree->DeleteEntry(m_TreeEntry);
    Clear();
}

void CBfpKeep::SetTreeEntry(ITreeSink* tree, TreeEntry entry)
{
    m_Tree = tree;
    m_TreeEntry = entry;
}

void CBfpKeep::Clear()
{
    // Triangles refer to points: they go first.
    m_Triangles.RemoveAll();
    m_Points.RemoveAll();
    for (BlockTable& t : m_BlockTables)
        t.clear();
    m_IndexTable.clear();
    m_PhysicalSkipped.clear();
    m_PhysicalOverrun = 0;
    m_Lines.RemoveAll();
    m_AIItems.RemoveAll();
    m_PitRows.clear();
    m_ExtraRows.clear();
    m_StallHeaders.clear();
    m_StallRows.clear();
    m_StallLines.RemoveAll();
    m_StallGroupCount = 0;
    m_AISkipped.clear();
    m_AIOverrun = 0;
    m_CameraRecords.clear();
    m_PitLaneRecords.clear();
    m_WallItems.RemoveAll();
    m_Walls.RemoveAll();
    m_Trailer.clear();
    m_ReadShort = false;
}

// ---------------------------------------------------------------------------
// Reading

bool CBfpKeep::Load(const std::string& path, std::string* error)
{
    CMappedFile file;
    if (!file.Open(path, error))
        return false;
    LoadFromBuffer(file.Data(), file.Size());
    return true;
}

void CBfpKeep::LoadFromBuffer(const std::vector<std::uint8_t>& data) { LoadFromBuffer(data.data(), data.size()); }

void CBfpKeep::LoadFromBuffer(const std::uint8_t* data, std::size_t size)
{
    Clear();
    CByteReader in(data, size);
    ReadPhysical(in);
    ReadAI(in);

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
    if (m_ReadShort)
        SettleCutShort(size);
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
    const int havePoints = m_Points.GetCount();
    for (std::size_t i = 0; i < triangles; ++i) {
        CPolygon* t = new CPolygon();
        t->m_P1 = in.ReadU16();
        t->m_P2 = in.ReadU16();
        t->m_P3 = in.ReadU16();
        t->m_SurfaceType = in.ReadU16();
        const int corners[3] = {t->m_P1, t->m_P2, t->m_P3};
        for (int k = 0; k < 3; ++k)
            t->m_Points[k] = corners[k] < havePoints ? m_Points.At<CVertex>(corners[k]) : nullptr;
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
    if (in.Tell() != expected)
        CCoreServices::Prompts().Message(
            CText::Format("Physical Data Mismatch %d %d", static_cast<int>(in.Tell()), static_cast<int>(expected)));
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
    for (int i = 0; i < 5; ++i)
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
    for (int i = 0; i < 5; ++i)
        held = std::min(held, static_cast<std::size_t>(GetLine(i)->GetCount()));
    for (int i = 0; i < 5; ++i)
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
    if (pos != expected)
        CCoreServices::Prompts().Message(CText::Format("AI Mismatch %dbytes %d %d", Difference(expected, pos),
                                                       static_cast<int>(pitStart), static_cast<int>(expected)));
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

    CWall* wall = ReadLine(in, m_Wall_u3, true);
    m_Wall_u3 = wall->GetCount();
    if (wall->GetCount() > 0)
        m_Walls.Add(wall);
    else
        delete wall;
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
    if (pos != expected)
        CCoreServices::Prompts().Message(CText::Format("Wall Data Mismatch %d %d (delta=%d)", static_cast<int>(pos),
                                                       static_cast<int>(expected), Difference(expected, pos)));
    m_Trailer = in.ReadVector(in.Remaining());
}

void CBfpKeep::ComputeBounds()
{
    bool first = true;
    m_Minimum = CVertex();
    m_Maximum = CVertex();
    for (int i = 0; i < m_Triangles.GetCount(); ++i) {
        const CPolygon* t = m_Triangles.At<CPolygon>(i);
        for (const CVertex* p : t->m_Points) {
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

// ---------------------------------------------------------------------------
// Writing

std::size_t CBfpKeep::EstimateSize() const
{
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
        out.WriteBytes(bytes.data(), std::min(bytes.size(), SectionEnd(0, m_PhysicalSize)));
    }
    // The AI section is built apart: its size is known only at its end.
    CByteWriter ai;
    int aiSize = WriteAI(ai);
    out.WriteBytes(ai.Data());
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
    if (PhysicalContentsSize() % 4 != 0)
        out.WriteU16(m_PadWord);
    out.WriteBytes(m_PhysicalSkipped);
}

void CBfpKeep::WriteLine(CByteWriter& out, const CWall* line, int limit)
{
    if (!line)
        return;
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
    out.WriteS32(m_AISize);
    for (int w : m_AIHeader)
        out.WriteU16(w);
    for (int i = 0; i < 5; ++i)
        WriteLine(out, GetLine(i), INT_MAX);
    for (int i = 0; i < m_AIItems.GetCount(); ++i)
        m_AIItems.At<CAIItem>(i)->Write(out);

    for (int w : m_PitHeader)
        out.WriteU16(w);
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
    std::size_t size = out.Size() - 4;
    if (m_AIOverrun > 0) {
        // The contents ran into the camera section when read; those bytes
        // are written with that section.
        size -= std::min(m_AIOverrun, size);
        std::vector<std::uint8_t> bytes = out.Take();
        bytes.resize(size + 4);
        out.WriteBytes(bytes);
    }
    out.PatchU32(0, static_cast<std::uint32_t>(size));
    return static_cast<int>(size);
}

void CBfpKeep::WriteBoundary(CByteWriter& out) const
{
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

bool CBfpKeep::Save(const std::string& path, std::string* error)
{
    std::string why;
    CAtomicFile file;
    bool ok = file.Open(path, &why);
    int newSize = 0;
    if (ok) {
        // The bytes stream into the temporary file as they are made.
        CByteWriter out;
        out.SetSink(&file);
        newSize = Write(out);
        out.Flush();
    } else {
        Serialize(&newSize);
    }
    CCoreServices::Prompts().Message(CText::Format("Unk2=%d Size=%d", m_AISize, newSize));
    if (ok)
        ok = file.Commit(&why); // fails with the reason when a write failed
    if (!ok) {
        if (error)
            *error = why;
        CCoreServices::Prompts().Message("Failed to Save Keep file");
        CCoreServices::Out() << why << std::endl;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lines and records

CWall* CBfpKeep::GetLine(int position) const { return m_Lines.At<CWall>(position); }

bool CBfpKeep::GetWallItemPoints(const CWallItem& item, CVertex*& from, CVertex*& to) const
{
    from = to = nullptr;
    const CWall* wall = m_Walls.At<CWall>(0);
    if (!wall)
        return false;
    CVertex* a = wall->m_Points.At<CVertex>(item.m_From);
    CVertex* b = wall->m_Points.At<CVertex>(item.m_To);
    if (!a || !b)
        return false;
    from = a;
    to = b;
    return true;
}

const char* CBfpKeep::LineName(int position)
{
    switch (position) {
    case kLeftWall:
        return "Left Wall";
    case kRacingLine:
        return "Racing Line";
    case kOvertakingLine:
        return "Overtaking Line";
    case kBackMarkersLine:
        return "Back Markers Line";
    case kRightWall:
        return "Right Wall";
    case kPitLeftWall:
        return "Pit Left Wall";
    case kPitBestLine:
        return "Pit Best Line";
    case kPitRightWall:
        return "Pit Right Wall";
    default:
        return "Unknown AI data";
    }
}

std::int32_t CBfpKeep::CameraWord(int record, int word) const
{
    if (record < 0 || word < 0 || word >= kCameraRecordSize / 4)
        return 0;
    return Word32(m_CameraRecords,
                  static_cast<std::size_t>(record) * kCameraRecordSize + static_cast<std::size_t>(word) * 4);
}

std::int32_t CBfpKeep::PitLaneWord(int record, int word) const
{
    if (record < 0 || word < 0 || word >= kPitLaneRecordSize / 4)
        return 0;
    return Word32(m_PitLaneRecords,
                  static_cast<std::size_t>(record) * kPitLaneRecordSize + static_cast<std::size_t>(word) * 4);
}

// ---------------------------------------------------------------------------
// AI sections and editing

int CBfpKeep::GetAISectionCount() const
{
    const CWall* first = GetLine(0);
    return first ? first->GetCount() : 0;
}

CBfpKeep::AddCheck CBfpKeep::CheckAddAISections(int index, int count) const
{
    if (!HasAILines())
        return AddCheck::NoAI;
    if (index < 0 || index >= GetAISectionCount())
        return AddCheck::NoSuchSection;
    if (count <= 0)
        return AddCheck::NothingToAdd;
    if (static_cast<long long>(GetAISectionCount()) + count > kMaxAISections)
        return AddCheck::TooMany;
    return AddCheck::Ok;
}

std::string CBfpKeep::AddCheckMessage(AddCheck check)
{
    switch (check) {
    case AddCheck::NoAI:
        return NoAIText();
    case AddCheck::TooMany:
        return CText::Format("Too many AI sections: a keep file holds at most %d", kMaxAISections);
    default:
        return std::string();
    }
}

std::string CBfpKeep::AddCheckText(AddCheck check, int index, int count)
{
    switch (check) {
    case AddCheck::Ok:
        return std::string();
    case AddCheck::NoSuchSection:
        return CText::Format("AI section %d does not exist", index);
    case AddCheck::NothingToAdd:
        return CText::Format("nothing to insert: the count %d is not positive", count);
    default:
        return AddCheckMessage(check);
    }
}

bool CBfpKeep::InsertAISections(int index, int count)
{
    if (CheckAddAISections(index, count) != AddCheck::Ok)
        return false;
    for (int l = 0; l < 5; ++l) {
        CWall* line = GetLine(l);
        if (!line || index >= line->GetCount())
            continue;
        const CVertex* at = line->m_Points.At<CVertex>(index);
        const double x = at->m_X, y = at->m_Y;
        InsertAfterPosition(line->m_Points, index, count, [x, y] { return new CVertex(x, y, 0.0); });
    }
    if (index < m_AIItems.GetCount()) {
        const CAIItem* item = m_AIItems.At<CAIItem>(index);
        CAIItem copy(*item);
        InsertAfterPosition(m_AIItems, index, count, [&copy] { return new CAIItem(copy); });
    }
    return true;
}

void CBfpKeep::RemoveAISections(int from, int to)
{
    for (int l = 0; l < 5; ++l)
        if (CWall* line = GetLine(l))
            RemovePositions(line->m_Points, from, to);
    RemovePositions(m_AIItems, from, to);
}

void CBfpKeep::CopyBestLine(int target)
{
    const CWall* best = GetLine(kRacingLine);
    CWall* line = GetLine(target);
    if (!best || !line || line == best)
        return;
    const int n = GetAISectionCount();
    for (int i = 0; i < n; ++i) {
        const CVertex* from = best->m_Points.At<CVertex>(i);
        CVertex* to = line->m_Points.At<CVertex>(i);
        if (!from || !to)
            break; // one of the lines is shorter: the rest stays as it is
        to->m_X = from->m_X;
        to->m_Y = from->m_Y;
        to->m_Z = from->m_Z;
    }
}

void CBfpKeep::ProximityEdit(const CVertex& point, double x, double y, double z)
{
    // Measure from where the edited point was, even when it is one of the
    // physical points and moves on the way.
    const double px = point.m_X, py = point.m_Y, pz = point.m_Z;
    std::ostream& out = CCoreServices::Out();
    out << "Proximity Edit->";
    const int n = std::min(m_PointCount, m_Points.GetCount());
    for (int i = 0; i < n; ++i) {
        CVertex* p = m_Points.At<CVertex>(i);
        if (p->DistanceTo(px, py, pz) < kProximityLimit) {
            out << "P";
            p->m_X = x;
            p->m_Y = y;
            p->m_Z = z;
        }
    }
    out << std::endl;
}

// ---------------------------------------------------------------------------
// Object tree

void CBfpKeep::FillTree(TreeEntry entry, ITreeSink& tree)
{
    if (m_Placeholder)
        return;
    m_Placeholder = tree.AddTreeEntry(entry, "subTree", 2);
}

void CBfpKeep::ExpandSubTree(ITreeSink& tree, TreeEntry entry)
{
    if (!m_Placeholder)
        return;
    tree.SetRedraw(false);
    tree.DeleteEntry(m_Placeholder);
    m_Placeholder = 0;
    FillBranches(tree, entry);
    tree.SetRedraw(true);
}

void CBfpKeep::RefreshPointTexts(ITreeSink& tree) const
{
    for (const PointBranch& branch : m_PointBranches) {
        const CVector& points = branch.line ? branch.line->m_Points : m_Points;
        const int n = std::min(tree.GetChildCount(branch.entry), points.GetCount());
        for (int i = 0; i < n; ++i) {
            const CVertex& p = *points.At<CVertex>(i);
            tree.SetEntryText(tree.GetChild(branch.entry, i),
                              branch.line ? LinePointText(i, p, branch.rawFromFile) : PhysicalPointText(p));
        }
    }
}

std::string CBfpKeep::PhysicalPointText(const CVertex& p)
{
    return CText::Format("%2.2f %2.2f %2.2f", p.m_X, p.m_Y, p.m_Z);
}

std::string CBfpKeep::TriangleText(const CPolygon& t)
{
    return CText::Format("[type=%d] %d %d %d", t.m_SurfaceType, t.m_P1, t.m_P2, t.m_P3);
}

std::string CBfpKeep::LinePointText(int index, const CVertex& p, bool rawFromFile)
{
    // Boundary points show the values they were read from; other points
    // show the values they would be written as.
    std::int32_t rx = rawFromFile ? p.m_U : CFixedPoint::FromDouble(p.m_X);
    std::int32_t ry = rawFromFile ? p.m_V : CFixedPoint::FromDouble(p.m_Y);
    return CText::Format("%d %f %f (%d %d) (%d %d) (%d %d )", index, p.m_X, p.m_Y, rx, ry, rx & 0xFFFF, rx >> 16,
                         ry & 0xFFFF, ry >> 16);
}

std::string CBfpKeep::CameraText(int r) const
{
    double f[32];
    for (int w = 0; w < 32; ++w)
        f[w] = Fixed(CameraWord(r, w));
    return CText::Format("[%d] %d x=%2.2f z=%2.2f y=%2.2f x=%2.2f z=%2.2f y=%2.2f ?=%d ?=%d (%2.2f %2.2f %2.2f %2.2f "
                         "%2.2f %2.2f %2.2f %2.2f N=%2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f "
                         "%2.2f %2.2f %2.2f %2.2f",
                         r, CameraWord(r, 0), f[1], f[2], f[3], f[4], f[5], f[6], CameraWord(r, 7), CameraWord(r, 8),
                         f[9], f[10], f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21],
                         f[22], f[23], f[24], f[25], f[26], f[27], f[28], f[29], f[30], f[31]);
}

std::string CBfpKeep::PitLaneText(int r) const
{
    double f[20];
    for (int w = 0; w < 20; ++w)
        f[w] = Fixed(PitLaneWord(r, w));
    return CText::Format("[%d] x=%2.2f z=%2.2f y=%2.2f ?=%2.2f ?%2.2f x=%2.2f z=%2.2f y=%2.2f ?=%2.2f ?=%2.2f x=%2.2f "
                         "z=%2.2f y=%2.2f ?=%2.2f ?=%2.2f x=%2.2f y=%2.2f z=%2.2f ?=%2.2f ?=%2.2f",
                         r, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                         f[14], f[15], f[16], f[17], f[18], f[19]);
}

std::string CBfpKeep::BlockRecordText(int index, const BlockRecord& record)
{
    const int n = record.m_Pairs.GetCount();
    std::string text = CText::Format("%d of %d %d %d [", index, n, record.m_A, record.m_B);
    text.reserve(text.size() + static_cast<std::size_t>(n) * 12 + 1);
    char buf[32];
    for (int k = 0; k < n; ++k) {
        const CDataPair* pair = record.m_Pairs.At<CDataPair>(k);
        int len = std::snprintf(buf, sizeof buf, "%d %d ", pair->m_C, pair->m_D);
        text.append(buf, static_cast<std::size_t>(len));
    }
    text += ']';
    return text;
}

void CBfpKeep::FillLine(ITreeSink& tree, TreeEntry parent, const CWall& line, bool rawFromFile)
{
    m_PointBranches.push_back({parent, &line, rawFromFile});
    const int n = line.GetCount();
    for (int i = 0; i < n; ++i) {
        CVertex* p = line.m_Points.At<CVertex>(i);
        TreeEntry e = tree.AddTreeEntry(parent, LinePointText(i, *p, rawFromFile), 2);
        tree.SetEntryData(e, p);
    }
}

void CBfpKeep::FillPhysical(ITreeSink& tree, TreeEntry parent)
{
    TreeEntry root = tree.AddTreeEntry(parent,
                                       CText::Format("[%x] Possibly Physical Data size=%d (0x%x)",
                                                     static_cast<unsigned>(m_PhysicalStart), m_PhysicalSize,
                                                     static_cast<unsigned>(m_PhysicalSize)),
                                       2);
    for (int w : m_HeaderWords)
        tree.AddTreeEntry(root, CText::Format("%d (0x%x)", w, static_cast<unsigned>(w)), 2);
    tree.AddTreeEntry(root, CText::Format("m_DRows %d (0x%x)", m_DRows, static_cast<unsigned>(m_DRows)), 2);
    for (int t = 0; t < 4; ++t)
        tree.AddTreeEntry(root,
                          CText::Format("m_NumBlocks Table %d %d (0x%x)", t + 1, m_NumBlocks[t],
                                        static_cast<unsigned>(m_NumBlocks[t])),
                          2);
    for (int t = 0; t < 4; ++t) {
        TreeEntry table = tree.AddTreeEntry(root, CText::Format("Unknown Table %d", t + 1), 2);
        const BlockTable& records = m_BlockTables[t];
        for (std::size_t r = 0; r < records.size(); ++r) {
            const BlockRecord& record = *records[r];
            TreeEntry e = tree.AddTreeEntry(table, BlockRecordText(static_cast<int>(r), record), 2);
            if (t == 3 && record.m_Pairs.GetCount() > 1000) {
                for (int k = 0; k < record.m_Pairs.GetCount(); ++k) {
                    const CDataPair* pair = record.m_Pairs.At<CDataPair>(k);
                    tree.AddTreeEntry(e, CText::Format("%d %d ", pair->m_C, pair->m_D), 2);
                }
            }
        }
    }
    TreeEntry points = tree.AddTreeEntry(root, CText::Format("Point Data size=%d", m_Points.GetCount()), 2);
    m_PointBranches.push_back({points, nullptr, false});
    for (int i = 0; i < m_Points.GetCount(); ++i) {
        CVertex* p = m_Points.At<CVertex>(i);
        TreeEntry e = tree.AddTreeEntry(points, PhysicalPointText(*p), 5);
        tree.SetEntryData(e, p);
    }
    TreeEntry triangles = tree.AddTreeEntry(root, CText::Format("Triangle Data size=%d", m_Triangles.GetCount()), 2);
    for (int i = 0; i < m_Triangles.GetCount(); ++i) {
        CPolygon* t = m_Triangles.At<CPolygon>(i);
        TreeEntry e = tree.AddTreeEntry(triangles, TriangleText(*t), 5);
        tree.SetEntryData(e, t);
    }
    tree.AddTreeEntry(root, CText::Format("Unknown Table 5 Data size=%d", m_IndexCount), 2);
    tree.AddTreeEntry(root, CText::Format("m_EndOfSubFile1_1=%d", m_EndOfSubFile1_1), 2);
    tree.AddTreeEntry(root, CText::Format("m_EndOfSubFile1_2=%d", m_EndOfSubFile1_2), 2);
}

void CBfpKeep::FillBranches(ITreeSink& tree, TreeEntry entry)
{
    // Filled again (AI sections came or went): the old entries are gone.
    m_PointBranches.clear();
    FillPhysical(tree, entry);

    TreeEntry ai = tree.AddTreeEntry(entry,
                                     CText::Format("[%x]AI Datasize=%d (0x%x)", static_cast<unsigned>(m_AIStart),
                                                   m_AISize, static_cast<unsigned>(m_AISize)),
                                     2);
    for (int i = 0; i < m_Lines.GetCount(); ++i) {
        CWall* line = m_Lines.At<CWall>(i);
        TreeEntry e = tree.AddTreeEntry(ai, CText::Format("%d %s %d", i, LineName(i), line->GetCount()), 2);
        tree.SetEntryData(e, line);
        FillLine(tree, e, *line, false);
    }

    TreeEntry cameras = tree.AddTreeEntry(entry,
                                          CText::Format("[%x] Track Side Camera Datasize=%d (0x%x)",
                                                        static_cast<unsigned>(m_CameraStart), m_CameraSize,
                                                        static_cast<unsigned>(m_CameraSize)),
                                          2);
    for (int r = 0; r < GetCameraCount(); ++r)
        tree.AddTreeEntry(cameras, CameraText(r), 2);

    TreeEntry pitLane =
        tree.AddTreeEntry(entry,
                          CText::Format("[%x]Pitlane Data size=%d (0x%x)", static_cast<unsigned>(m_PitLaneStart),
                                        m_PitLaneSize, static_cast<unsigned>(m_PitLaneSize)),
                          2);
    for (int r = 0; r < GetPitLaneCount(); ++r)
        tree.AddTreeEntry(pitLane, PitLaneText(r), 2);

    TreeEntry boundary =
        tree.AddTreeEntry(entry,
                          CText::Format("[%x]Boundary Data size=%d (0x%x)", static_cast<unsigned>(m_Offset5),
                                        m_BoundarySize, static_cast<unsigned>(m_BoundarySize)),
                          2);
    for (int i = 0; i < m_Walls.GetCount(); ++i) {
        CWall* wall = m_Walls.At<CWall>(i);
        TreeEntry e = tree.AddTreeEntry(boundary, CText::Format("%d WallSize %d", i, wall->GetCount()), 2);
        tree.SetEntryData(e, wall);
        FillLine(tree, e, *wall, true);
    }
    TreeEntry items = tree.AddTreeEntry(
        boundary, CText::Format("%d WallItemsSize %d", m_Walls.GetCount(), m_WallItems.GetCount()), 2);
    for (int i = 0; i < m_WallItems.GetCount(); ++i) {
        CWallItem* item = m_WallItems.At<CWallItem>(i);
        TreeEntry e = tree.AddTreeEntry(items, item->GetText(i), 2);
        tree.SetEntryData(e, item);
    }
}
