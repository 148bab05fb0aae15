/*
 * Holds a keep file's AI lines, physical points and triangles, walls and raw record tables, and
 * edits AI sections across all lines at once. Thirteen view flags are read from the settings store
 * through a table of member pointers at construction and written back at destruction. Camera and
 * pit-lane records stay as raw bytes and are read one little-endian word at a time on demand.
 * Inserting and removing sections go through two list helpers that detach the tail of a CVector,
 * change the middle and re-add the tail with its ownership; each editing method calls NoteEdit
 * before changing anything.
 */
#include "CBfpKeep.h"

#include "CBfpKeepDetail.h"
#include "CAIItem.h"
#include "CText.h"
#include "CCoreServices.h"
#include "CDataPair.h"
#include "CMappedFile.h"
#include "CPolygon.h"
#include "CWall.h"
#include "CWallItem.h"
#include "ISettingsStore.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {
const char* const kKeepSection = "Settings";

// One persisted view flag: its settings key, the member it fills and the value used when the store
// has none.
struct FlagKey {
    const char* key;
    bool CBfpKeep::*flag;
    bool defaultValue;
};

// The constructor and destructor both walk this table, so a flag added here is both loaded and
// saved.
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

// Little-endian: bytes 01 02 00 00 at at give 0x0201 = 513; a word that does not fit wholly before
// the end reads as 0.
std::int32_t Word32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    const std::uint8_t* p = bytes.data() + at;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Inserts count objects made by make() directly after position index of
// list: the tail comes off the end (cheap), the new objects go on, the tail
// goes back, so a large insertion costs no more than the list's length.
template <class Make> void InsertAfterPosition(CVector& list, int index, int count, Make make)
{
    // Each detached entry keeps whether the list owned it, so its ownership is the same after it
    // is re-added.
    std::vector<std::pair<CObject*, bool>> tail;
    // index must be an existing position (callers check it), so this count is not negative.
    tail.reserve(static_cast<std::size_t>(list.GetCount() - index - 1));
    while (list.GetCount() > index + 1) {
        bool owned = true;
        CObject* o = list.DetachAt(list.GetCount() - 1, &owned);
        tail.emplace_back(o, owned);
    }
    list.Reserve(static_cast<std::size_t>(list.GetCount()) + static_cast<std::size_t>(count) + tail.size());
    for (int k = 0; k < count; ++k)
        list.Add(make());
    // Re-added in reverse of detaching, which restores the tail's order: five entries, index 1 and
    // count 2 give 0, 1, new, new, 2, 3, 4.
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
    // Clamped to the list: from 2 to 9 on four entries removes positions 2 and 3; a reversed or
    // outside range removes nothing.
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
    // After the tail is off, hi is the last position, so removing from the top keeps every lower
    // index valid.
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

using namespace keepfile;

CBfpKeep::CBfpKeep() : CFileItem(kBfpKeep)
{
    ISettingsStore& s = CCoreServices::Settings();
    // The table's default applies when the store has no value for a key.
    for (const FlagKey& f : kFlags)
        this->*f.flag = s.GetFlag(kKeepSection, f.key, f.defaultValue);
    // The numbers start on whatever the store says.
    m_ShowNumbers = true;
}

CBfpKeep::~CBfpKeep()
{
    // Unlike CBfp, the flags are always written back here.
    ISettingsStore& s = CCoreServices::Settings();
    for (const FlagKey& f : kFlags)
        s.WriteFlag(kKeepSection, f.key, this->*f.flag);
    ReleaseTreeEntry();
    Clear();
}

void CBfpKeep::Clear()
{
    // Triangles refer to points: they go first.
    m_Triangles.RemoveAll();
    m_Points.RemoveAll();
    // The block tables are emptied in place; the array of tables itself stays.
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
    // The read-state flags and the mapped source go too, so nothing of the previous read survives.
    m_ReadShort = false;
    m_ReadExact = false;
    m_Source.reset();
}

// ---------------------------------------------------------------------------
// Lines and records

CWall* CBfpKeep::GetLine(int position) const { return m_Lines.At<CWall>(position); }

bool CBfpKeep::GetTriangleCorners(const CPolygon& triangle, CVertex* corners[3]) const
{
    // Each corner is looked up by the triangle's point index; the result is true only when all
    // three were found.
    corners[0] = m_Points.At<CVertex>(triangle.m_P1);
    corners[1] = m_Points.At<CVertex>(triangle.m_P2);
    corners[2] = m_Points.At<CVertex>(triangle.m_P3);
    return corners[0] && corners[1] && corners[2];
}

bool CBfpKeep::GetWallItemPoints(const CWallItem& item, CVertex*& from, CVertex*& to) const
{
    // Both outputs are reset first, so a false result leaves them null.
    from = to = nullptr;
    // Wall items index only the first wall's points.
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
    // A negative index or a word past the record's end reads 0; otherwise the offset is record
    // times kCameraRecordSize plus word times 4, e.g. record 2, word 3 starts at 2 *
    // kCameraRecordSize + 12.
    if (record < 0 || word < 0 || word >= kCameraRecordSize / 4)
        return 0;
    return Word32(m_CameraRecords,
                  static_cast<std::size_t>(record) * kCameraRecordSize + static_cast<std::size_t>(word) * 4);
}

std::int32_t CBfpKeep::PitLaneWord(int record, int word) const
{
    // Same layout and bounds, with kPitLaneRecordSize.
    if (record < 0 || word < 0 || word >= kPitLaneRecordSize / 4)
        return 0;
    return Word32(m_PitLaneRecords,
                  static_cast<std::size_t>(record) * kPitLaneRecordSize + static_cast<std::size_t>(word) * 4);
}

// ---------------------------------------------------------------------------
// AI sections and editing

int CBfpKeep::GetAISectionCount() const
{
    // The section count comes from the first AI line alone; other lines may hold fewer points.
    const CWall* first = GetLine(0);
    return first ? first->GetCount() : 0;
}

CBfpKeep::AddCheck CBfpKeep::CheckAddAISections(int index, int count) const
{
    // Checks run in this order, so a missing section is reported before a non-positive count.
    if (!HasAILines())
        return AddCheck::NoAI;
    if (index < 0 || index >= GetAISectionCount())
        return AddCheck::NoSuchSection;
    if (count <= 0)
        return AddCheck::NothingToAdd;
    // Summed as long long so a huge count cannot overflow int before the comparison with
    // kMaxAISections.
    if (static_cast<long long>(GetAISectionCount()) + count > kMaxAISections)
        return AddCheck::TooMany;
    return AddCheck::Ok;
}

std::string CBfpKeep::AddCheckMessage(AddCheck check)
{
    // Only the two cases meant for the user get text here; the others return empty, and
    // AddCheckText words the index and count cases.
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
    // Empty for Ok, the argument in question for the index and count cases, and AddCheckMessage's
    // text for the rest.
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
    // NoteEdit runs only after the check passes, so a refused insertion leaves the edit count
    // alone.
    NoteEdit();
    for (int l = 0; l < kAILineCount; ++l) {
        CWall* line = GetLine(l);
        // A line too short to hold section index is left as it is.
        if (!line || index >= line->GetCount())
            continue;
        const CVertex* at = line->m_Points.At<CVertex>(index);
        // New points copy x and y of section index with z zero: inserting 2 after a point at (10,
        // 5, 3) adds two points at (10, 5, 0).
        const double x = at->m_X, y = at->m_Y;
        InsertAfterPosition(line->m_Points, index, count, [x, y] { return new CVertex(x, y, 0.0); });
    }
    // The items get count copies of item index, keeping them aligned with the line points where
    // both lists reach that far.
    if (index < m_AIItems.GetCount()) {
        const CAIItem* item = m_AIItems.At<CAIItem>(index);
        CAIItem copy(*item);
        InsertAfterPosition(m_AIItems, index, count, [&copy] { return new CAIItem(copy); });
    }
    return true;
}

void CBfpKeep::RemoveAISections(int from, int to)
{
    // No range check: RemovePositions clamps from..to to each list separately, so lines of
    // different lengths each lose what they hold in the range.
    NoteEdit();
    for (int l = 0; l < kAILineCount; ++l)
        if (CWall* line = GetLine(l))
            RemovePositions(line->m_Points, from, to);
    RemovePositions(m_AIItems, from, to);
}

void CBfpKeep::CopyBestLine(int target)
{
    // The edit is noted even when nothing ends up copied.
    NoteEdit();
    const CWall* best = GetLine(kRacingLine);
    CWall* line = GetLine(target);
    if (!best || !line || line == best)
        return;
    // Bounded by the first line's count, and the loop stops at the end of whichever of the two
    // lines is shorter.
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
    NoteEdit();
    // Measure from where the edited point was, even when it is one of the
    // physical points and moves on the way.
    const double px = point.m_X, py = point.m_Y, pz = point.m_Z;
    std::ostream& out = CCoreServices::Out();
    out << "Proximity Edit->";
    // Only the first m_PointCount entries of m_Points are tested, or fewer when the list is
    // shorter.
    const int n = std::min(m_PointCount, m_Points.GetCount());
    for (int i = 0; i < n; ++i) {
        CVertex* p = m_Points.At<CVertex>(i);
        // Every point closer than kProximityLimit to the old position moves to (x, y, z), and one
        // "P" is printed for each, so the output line counts the moved points.
        if (p->DistanceTo(px, py, pz) < kProximityLimit) {
            out << "P";
            p->m_X = x;
            p->m_Y = y;
            p->m_Z = z;
        }
    }
    out << std::endl;
}
