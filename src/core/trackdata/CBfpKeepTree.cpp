/*
 * Builds and refreshes the tree view of a keep file held by CBfpKeep. FillTree adds only a
 * placeholder entry, and the first ExpandSubTree replaces it with the full branches from
 * FillBranches. Those branches lay out the physical section, AI lines, track side cameras, pit
 * lane, and boundary walls with their wall items, in that order. While filling, FillPhysical and
 * FillLine record each point branch in m_PointBranches. RefreshPointTexts uses that record to
 * rewrite point labels in place after points change, without rebuilding the tree. The *Text
 * helpers each format one record into an entry label.
 */
#include "CBfpKeep.h"

#include "CBfpKeepDetail.h"
#include "CAIItem.h"
#include "CDataPair.h"
#include "CPolygon.h"
#include "CText.h"
#include "CWall.h"
#include "CWallItem.h"

#include <cstdio>

using namespace keepfile;

// ---------------------------------------------------------------------------
// Object tree

void CBfpKeep::FillTree(TreeEntry entry, ITreeSink& tree)
{
    // A nonzero m_Placeholder means the placeholder is in the tree and not yet expanded, so a
    // second call adds no duplicate.
    if (m_Placeholder)
        return;
    m_Placeholder = tree.AddTreeEntry(entry, "subTree", 2);
}

void CBfpKeep::ExpandSubTree(ITreeSink& tree, TreeEntry entry)
{
    // Expansion happens once per placeholder: with m_Placeholder zero this does nothing. Zeroing
    // it after the delete lets a later FillTree add a fresh placeholder.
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
    // A branch with a null line is the physical point list under "Point Data". Otherwise its
    // children are the points of one AI line or wall, labelled by LinePointText with that branch's
    // own rawFromFile flag.
    for (const PointBranch& branch : m_PointBranches) {
        const CVector& points = branch.line ? branch.line->m_Points : m_Points;
        // Taking the smaller count keeps i valid for both the tree children and the point list.
        // For example, if points were added after filling, only the existing children are
        // retitled.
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
    // Shows the coordinates to two decimals in X, Y, Z order, while WritePhysical stores them as
    // X, Z, Y.
    return CText::Format("%2.2f %2.2f %2.2f", p.m_X, p.m_Y, p.m_Z);
}

std::string CBfpKeep::TriangleText(const CPolygon& t)
{
    // Surface type comes first, then the three point indices as stored.
    return CText::Format("[type=%d] %d %d %d", t.m_SurfaceType, t.m_P1, t.m_P2, t.m_P3);
}

std::string CBfpKeep::LinePointText(int index, const CVertex& p, bool rawFromFile)
{
    // Boundary points show the values they were read from; other points
    // show the values they would be written as.
    std::int32_t rx = rawFromFile ? p.m_U : CFixedPoint::FromDouble(p.m_X);
    std::int32_t ry = rawFromFile ? p.m_V : CFixedPoint::FromDouble(p.m_Y);
    // Example: with rx = 0x00018000, the text shows rx in decimal, then its low 16 bits (32768)
    // and its high 16 bits (1). This way both halves of the fixed-point word can be read apart.
    return CText::Format("%d %f %f (%d %d) (%d %d) (%d %d )", index, p.m_X, p.m_Y, rx, ry, rx & 0xFFFF, rx >> 16,
                         ry & 0xFFFF, ry >> 16);
}

std::string CBfpKeep::CameraText(int r) const
{
    // Each camera record is read as 32 words. Words 0, 7 and 8 are printed as plain integers and
    // all others through Fixed as decimals, so f[0], f[7] and f[8] are computed but not shown.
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
    // All 20 words of a pit lane record go through Fixed. They are printed in four groups of five:
    // three labelled coordinates and two unnamed values, with the last group labelled x, y, z
    // instead of x, z, y.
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
    // Example: record 3 with m_A 5, m_B 6 and pairs (1,2), (3,4) gives "3 of 2 5 6 [", then "1 2 "
    // and "3 4 ", then "]", i.e. "3 of 2 5 6 [1 2 3 4 ]".
    const int n = record.m_Pairs.GetCount();
    std::string text = CText::Format("%d of %d %d %d [", index, n, record.m_A, record.m_B);
    // Twelve bytes per pair fit the longest 16-bit pair text, "65535 65535 ", plus one byte for
    // the closing bracket.
    text.reserve(text.size() + static_cast<std::size_t>(n) * 12 + 1);
    // Holds the at most 12 characters of one pair plus the terminator.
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
    // Recording the parent together with the line lets RefreshPointTexts find these point entries
    // again later.
    m_PointBranches.push_back({parent, &line, rawFromFile});
    const int n = line.GetCount();
    for (int i = 0; i < n; ++i) {
        CVertex* p = line.m_Points.At<CVertex>(i);
        TreeEntry e = tree.AddTreeEntry(parent, LinePointText(i, *p, rawFromFile), 2);
        // Each point entry carries its vertex pointer, so the point can be reached from the entry.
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
    // Header words, m_DRows and the four block counts appear in the order WritePhysical writes
    // them. m_HeaderWord10, written after the counts, gets no entry.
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
            // Only records of the fourth table with more than 1000 pairs also get each pair as its
            // own child entry, beside the one-line record text.
            if (t == 3 && record.m_Pairs.GetCount() > 1000) {
                for (int k = 0; k < record.m_Pairs.GetCount(); ++k) {
                    const CDataPair* pair = record.m_Pairs.At<CDataPair>(k);
                    tree.AddTreeEntry(e, CText::Format("%d %d ", pair->m_C, pair->m_D), 2);
                }
            }
        }
    }
    TreeEntry points = tree.AddTreeEntry(root, CText::Format("Point Data size=%d", m_Points.GetCount()), 2);
    // The null line marks this branch as the physical point list for RefreshPointTexts.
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
    // The index table is shown only by its count, not its values.
    tree.AddTreeEntry(root, CText::Format("Unknown Table 5 Data size=%d", m_IndexCount), 2);
    tree.AddTreeEntry(root, CText::Format("m_EndOfSubFile1_1=%d", m_EndOfSubFile1_1), 2);
    tree.AddTreeEntry(root, CText::Format("m_EndOfSubFile1_2=%d", m_EndOfSubFile1_2), 2);
}

void CBfpKeep::FillBranches(ITreeSink& tree, TreeEntry entry)
{
    // Filled again (AI sections came or went): the old entries are gone.
    m_PointBranches.clear();
    // The branch order here is the section order Write uses when saving.
    FillPhysical(tree, entry);

    TreeEntry ai = tree.AddTreeEntry(entry,
                                     CText::Format("[%x]AI Datasize=%d (0x%x)", static_cast<unsigned>(m_AIStart),
                                                   m_AISize, static_cast<unsigned>(m_AISize)),
                                     2);
    for (int i = 0; i < m_Lines.GetCount(); ++i) {
        CWall* line = m_Lines.At<CWall>(i);
        TreeEntry e = tree.AddTreeEntry(ai, CText::Format("%d %s %d", i, LineName(i), line->GetCount()), 2);
        tree.SetEntryData(e, line);
        // AI lines pass rawFromFile false, while boundary walls below pass true.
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
    // The wall items entry sits inside the boundary branch after all walls, labelled with the wall
    // count and the item count.
    TreeEntry items = tree.AddTreeEntry(
        boundary, CText::Format("%d WallItemsSize %d", m_Walls.GetCount(), m_WallItems.GetCount()), 2);
    for (int i = 0; i < m_WallItems.GetCount(); ++i) {
        CWallItem* item = m_WallItems.At<CWallItem>(i);
        TreeEntry e = tree.AddTreeEntry(items, item->GetText(i), 2);
        tree.SetEntryData(e, item);
    }
}
