/*
 * Reads and writes one sub-object's body: four 16-bit counts and sizes, fourteen header words,
 * then the vertex and polygon records, each kept as an object in a CVector list. Read trims the
 * stored counts when the buffer is cut short, so later code can rely on them. The tree branch is
 * filled lazily: AddPlaceholder adds a "subTree Not Loaded" child, and the first ExpandSubTree
 * swaps it for header lines and "Points" and "Faces" lists whose entries carry the vertex and
 * polygon pointers. RefreshPointTexts later relabels those point entries. ProximityEdit and
 * ExportObj only touch the first min(list size, stored count) vertices.
 */
#include "CM3dSubObject.h"

#include <algorithm>

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CPolygon.h"
#include "CText.h"
#include "CVertex.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace {
// Bytes per vertex record, the 32 that CVertex::Read takes; FitCount weighs the stored vertex
// count against the bytes left.
constexpr std::size_t kVertexRecord = 32;
// Bytes per polygon record, the 24 that CPolygon::Read takes.
constexpr std::size_t kPolygonRecord = 24;
} // namespace

CM3dSubObject::CM3dSubObject(CM3d* model, IDocumentLink* document, const char name[12])
    : CDisplayItem(kM3dSubObject), m_Document(document), m_Model(model)
{
    // With a null name, m_Name stays all zeros; otherwise exactly 12 bytes are copied, so the
    // caller must supply at least 12.
    if (name)
        std::memcpy(m_Name, name, sizeof m_Name);
}

bool CM3dSubObject::Read(CByteReader& in)
{
    // Offset of the body in the buffer, shown in hex on the first line of the expanded branch.
    m_FilePosition = static_cast<int>(in.Tell());
    // 36 bytes is the fixed part: four 16-bit fields (8 bytes) plus fourteen header words (28). If
    // they are not all there, the rest is consumed and both lists stay empty.
    if (in.Remaining() < 36) {
        in.Skip(in.Remaining());
        return false;
    }
    m_Size = in.ReadU16();
    m_SizeHi = in.ReadU16();
    m_VertexCount = in.ReadU16();
    m_PolygonCount = in.ReadU16();
    for (std::uint16_t& h : m_Header)
        h = in.ReadU16();
    bool complete = true;
    // An nv below the stored count means the vertex records run past the buffer's end.
    std::size_t nv = in.FitCount(m_VertexCount, kVertexRecord);
    if (nv < m_VertexCount)
        complete = false;
    m_Vertices.Reserve(nv);
    for (std::size_t i = 0; i < nv; ++i) {
        CVertex* v = new CVertex();
        v->Read(in);
        m_Vertices.Add(v);
    }
    // Polygons are read only when every vertex was there. For example, 10 vertices stored and room
    // for 7 gives nv=7 and np=0, and the counts become 7 and 0.
    std::size_t np = complete ? in.FitCount(m_PolygonCount, kPolygonRecord) : 0;
    if (np < m_PolygonCount)
        complete = false;
    m_Polygons.Reserve(np);
    for (std::size_t i = 0; i < np; ++i) {
        CPolygon* p = new CPolygon();
        p->Read(in);
        m_Polygons.Add(p);
    }
    if (!complete) {
        // Keep what was there; the counts now describe the lists.
        in.Skip(in.Remaining());
        m_VertexCount = static_cast<std::uint16_t>(nv);
        m_PolygonCount = static_cast<std::uint16_t>(np);
    }
    return complete;
}

void CM3dSubObject::Write(CByteWriter& out) const
{
    // The counts written are the list sizes, so the header always matches the records that follow;
    // m_Size and m_SizeHi are written back as read, not recomputed.
    int nv = m_Vertices.GetCount();
    int np = m_Polygons.GetCount();
    out.WriteU16(m_Size);
    out.WriteU16(m_SizeHi);
    out.WriteU16(nv);
    out.WriteU16(np);
    for (std::uint16_t h : m_Header)
        out.WriteU16(h);
    for (int i = 0; i < nv; ++i)
        m_Vertices.At<CVertex>(i)->Write(out);
    for (int i = 0; i < np; ++i)
        m_Polygons.At<CPolygon>(i)->Write(out);
}

// The name is taken from all 12 bytes of the fixed field.
std::string CM3dSubObject::GetName() const { return CText::FromFixed(m_Name, sizeof m_Name); }

std::string CM3dSubObject::GetLabel() const
{
    // Bytes 8 to 11 of the name field, shown as a second name.
    std::string tail = CText::FromFixed(m_Name + 8, sizeof m_Name - 8);
    return CText::Format("[%s] [%s] Pts=%d Polys=%d", GetName().c_str(), tail.c_str(), m_Vertices.GetCount(),
                         m_Polygons.GetCount());
}

void CM3dSubObject::AddPlaceholder(TreeEntry entry, ITreeSink& tree)
{
    // The handle is kept so ExpandSubTree can tell that the branch is still unfilled and delete
    // this child.
    m_Placeholder = tree.AddTreeEntry(entry, "subTree Not Loaded", 1);
}

void CM3dSubObject::ExpandSubTree(ITreeSink& tree, TreeEntry entry)
{
    // Only the first expansion fills the branch. Later calls, or a sub-object that never got a
    // placeholder, do nothing.
    if (!m_Placeholder)
        return;
    tree.DeleteEntry(m_Placeholder);
    m_Placeholder = 0;

    // Redraw stays off while a whole mesh's entries are added and is turned back on at the end.
    tree.SetRedraw(false);
    tree.AddTreeEntry(entry, CText::Format("[%x] Size? = %d", m_FilePosition, m_Size), 1);
    tree.AddTreeEntry(entry, CText::Format("Size?(hi byte) = %d", m_SizeHi), 1);
    std::string header;
    for (std::uint16_t h : m_Header)
        header += std::to_string(h) + " ";
    tree.AddTreeEntry(entry, header, 1);
    TreeEntry points = tree.AddTreeEntry(entry, "Points", 0);
    // Kept for RefreshPointTexts; its children are the point entries, in vertex order.
    m_PointsEntry = points;
    TreeEntry faces = tree.AddTreeEntry(entry, "Faces", 0);
    for (int i = 0; i < m_Vertices.GetCount(); ++i) {
        CVertex* v = m_Vertices.At<CVertex>(i);
        TreeEntry e = tree.AddTreeEntry(points, v->GetLabel(i), 5);
        // The entry's data is the vertex itself; m_Vertices owns it.
        tree.SetEntryData(e, v);
    }
    for (int i = 0; i < m_Polygons.GetCount(); ++i) {
        CPolygon* p = m_Polygons.At<CPolygon>(i);
        TreeEntry e = tree.AddTreeEntry(faces, p->GetLabel(), 3);
        tree.SetEntryData(e, p);
    }
    tree.SetRedraw(true);
}

void CM3dSubObject::ProximityEdit(const CVertex& point, double x, double y, double z)
{
    // Measure from where the edited point was, even if it is among the
    // vertices that move.
    const double px = point.m_X, py = point.m_Y, pz = point.m_Z;
    std::ostream& out = CCoreServices::Out();
    out << "Proximity Edit->";
    // Limited to the stored count as well as the list size, the same rule ExportObj uses.
    int n = m_Vertices.GetCount();
    if (m_VertexCount < n)
        n = m_VertexCount;
    for (int i = 0; i < n; ++i) {
        CVertex* v = m_Vertices.At<CVertex>(i);
        // The comparison is strict: a vertex exactly 2.0 away is not moved. Each moved vertex
        // prints one "G".
        if (v->DistanceTo(px, py, pz) < 2.0) {
            out << "G";
            v->m_X = x;
            v->m_Y = y;
            v->m_Z = z;
        }
    }
    out << std::endl;
}

CVertex* CM3dSubObject::GetVertex(int index) const { return m_Vertices.At<CVertex>(index); }

int CM3dSubObject::ExportObj(std::string& out, double ox, double oy, double oz, int& vertexTotal) const
{
    // Numbers with two decimals and a full stop whatever the C locale says.
    auto number = [&out](double v) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        out.append(buf, r.ptr);
    };
    // Only the first min(list size, stored count) vertices and polygons are written.
    int nv = m_Vertices.GetCount() < m_VertexCount ? m_Vertices.GetCount() : m_VertexCount;
    int np = m_Polygons.GetCount() < m_PolygonCount ? m_Polygons.GetCount() : m_PolygonCount;
    out += "g\n";
    for (int i = 0; i < nv; ++i) {
        const CVertex* v = m_Vertices.At<CVertex>(i);
        out += "v ";
        number(ox + v->m_X);
        out += ' ';
        number(oy + v->m_Y);
        out += ' ';
        number(oz + v->m_Z);
        out += '\n';
    }
    out += "g\n";
    int faces = 0;
    // OBJ indices start at 1 and run across the whole file. With vertexTotal=100, a polygon with
    // corners 0, 1, 2 becomes "f 101 102 103".
    const int t = vertexTotal + 1;
    for (int i = 0; i < np; ++i) {
        const CPolygon* p = m_Polygons.At<CPolygon>(i);
        // A corner index at or past nv would name a vertex this group did not write; the face is
        // skipped and not counted.
        if (p->m_P1 >= nv || p->m_P2 >= nv || p->m_P3 >= nv)
            continue;
        // The material name is the first colour in red, green, blue order.
        out += CText::Format("usemtl R%dG%dB%d\nf %d %d %d\n", p->m_Col1[0], p->m_Col1[1], p->m_Col1[2], p->m_P1 + t,
                             p->m_P2 + t, p->m_P3 + t);
        ++faces;
    }
    // vertexTotal grows by every vertex written, even when faces were skipped, so the next
    // sub-object's numbering stays aligned.
    vertexTotal += nv;
    return faces;
}

void CM3dSubObject::RefreshPointTexts(ITreeSink& tree) const
{
    // The branch has not been expanded yet, so there are no point entries to update.
    if (!m_PointsEntry)
        return;
    // Only as many entries as both the tree and the list have are relabelled.
    const int n = std::min(tree.GetChildCount(m_PointsEntry), m_Vertices.GetCount());
    for (int i = 0; i < n; ++i)
        tree.SetEntryText(tree.GetChild(m_PointsEntry, i), m_Vertices.At<CVertex>(i)->GetLabel(i));
}
