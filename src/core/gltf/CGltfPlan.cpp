/*
 * Applies an import's planned changes to vertices, sub-objects, object info blocks and keep-file
 * points, and can undo and redo them. TakeBefore records each target's current values, and whether
 * a sub-object's size words and a model's length word equal the bytes they describe. Apply writes
 * the new values, moves polygons and vertices between the plan and their sub-objects, and
 * recomputes those words only where they matched. Revert undoes the steps in reverse order.
 * m_Applied turns a repeated Apply or Revert into a no-op, so the two alternate.
 */
#include "CGltfPlan.h"

#include "CByteWriter.h"
#include "CFixedPoint.h"
#include "CGltfModelEdit.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CVertex.h"

#include <algorithm>
#include <set>

CGltfPlan::CGltfPlan() = default;

CGltfPlan::~CGltfPlan() = default;

// Finds the edit by the model's address, so each model gets at most one. The reference stays valid
// as models grows, because the vector holds pointers.
CGltfModelEdit& CGltfPlan::EditOf(CM3d& model)
{
    for (auto& m : models)
        if (&m->Model() == &model)
            return *m;
    models.push_back(std::make_unique<CGltfModelEdit>(model));
    return *models.back();
}

std::uint32_t CGltfPlan::BodySize(const CM3dSubObject& sub)
{
    // Header of 36 bytes, 32 per vertex, 24 per polygon; for example 10 vertices and 4 polygons
    // give 36 + 320 + 96 = 452.
    return 36u + 32u * sub.m_VertexCount + 24u * sub.m_PolygonCount;
}

std::size_t CGltfPlan::ModelBytes(const CM3d& model)
{
    // Measures the length by writing the whole model into a buffer.
    CByteWriter out;
    model.Write(out);
    return out.Size();
}

void CGltfPlan::TakeBefore()
{
    for (VertexSet& s : vertices) {
        s.bx = s.vertex->m_X;
        s.by = s.vertex->m_Y;
        s.bz = s.vertex->m_Z;
        s.bu = s.vertex->m_U;
        s.bv = s.vertex->m_V;
    }
    for (SubChange& c : subs) {
        c.vertexCount = c.sub->m_VertexCount;
        c.polygonCount = c.sub->m_PolygonCount;
        // Apply moves these items into the sub-object and clears the vectors, so Revert uses these
        // counts to know how many to take back off the end.
        c.polygonsAdded = c.addedPolygons.size();
        c.verticesAdded = c.addedVertices.size();
        c.size = c.sub->m_Size;
        c.sizeHi = c.sub->m_SizeHi;
        // The size is a 32-bit value split into a low word (m_Size) and a high word (m_SizeHi);
        // Apply rewrites it only when it matched the body size here.
        c.sizeFollows =
            (static_cast<std::uint32_t>(c.size) | static_cast<std::uint32_t>(c.sizeHi) << 16) == BodySize(*c.sub);
    }
    for (BlockSet& b : blocks) {
        b.bx = b.block->GetX();
        b.by = b.block->GetY();
        b.bz = b.block->GetZ();
    }
    for (PointSet& p : points) {
        p.bx = p.point->m_X;
        p.by = p.point->m_Y;
        p.bz = p.point->m_Z;
        p.bu = p.point->m_U;
        p.bv = p.point->m_V;
    }
    // The models whose length changes, and whether their word at offset 28
    // held it.
    std::set<CM3d*> touched;
    // Touched models are those owning a changed sub-object or having a block edit; follows is true
    // only where the offset word equalled the written length.
    for (const SubChange& c : subs)
        if (c.sub->m_Model)
            touched.insert(c.sub->m_Model);
    for (const auto& m : models)
        touched.insert(&m->Model());
    for (CM3d* m : touched)
        m_LengthWords.push_back(
            {m, static_cast<std::size_t>(static_cast<std::uint32_t>(m->m_OffsetToNextM3D)) == ModelBytes(*m),
             m->m_OffsetToNextM3D});
}

void CGltfPlan::Apply()
{
    if (m_Applied)
        return;
    m_Applied = true;
    for (const VertexSet& s : vertices) {
        s.vertex->m_X = s.x;
        s.vertex->m_Y = s.y;
        s.vertex->m_Z = s.z;
        s.vertex->m_U = s.u;
        s.vertex->m_V = s.v;
    }
    for (SubChange& c : subs) {
        CM3dSubObject& sub = *c.sub;
        // Checked before the lists change; a header count that did not match its list before the
        // change is left as it was.
        const bool countsMatch =
            sub.m_VertexCount == sub.m_Vertices.GetCount() && sub.m_PolygonCount == sub.m_Polygons.GetCount();
        c.removedPolygons.clear();
        // Detaching from the highest position first keeps the lower positions valid; with removed
        // {2, 5}, polygon 5 goes first, then 2.
        for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it)
            c.removedPolygons.emplace_back(static_cast<CPolygon*>(sub.m_Polygons.DetachAt(*it)));
        for (auto& p : c.addedPolygons)
            sub.m_Polygons.Add(p.release());
        c.addedPolygons.clear();
        for (auto& v : c.addedVertices)
            sub.m_Vertices.Add(v.release());
        c.addedVertices.clear();
        if (countsMatch) {
            sub.m_VertexCount = static_cast<std::uint16_t>(sub.m_Vertices.GetCount());
            sub.m_PolygonCount = static_cast<std::uint16_t>(sub.m_Polygons.GetCount());
        }
        if (c.sizeFollows) {
            const std::uint32_t size = BodySize(sub);
            sub.m_Size = static_cast<std::uint16_t>(size & 0xFFFF);
            sub.m_SizeHi = static_cast<std::uint16_t>(size >> 16);
        }
    }
    for (auto& m : models)
        m->Apply();
    for (const BlockSet& b : blocks) {
        b.block->SetValue(CM3dInfo::kX, b.x);
        b.block->SetValue(CM3dInfo::kY, b.y);
        b.block->SetValue(CM3dInfo::kZ, b.z);
    }
    for (const PointSet& p : points) {
        p.point->m_X = p.x;
        p.point->m_Y = p.y;
        p.point->m_Z = p.z;
        if (p.raw) {
            p.point->m_U = CFixedPoint::FromDouble(p.x);
            p.point->m_V = CFixedPoint::FromDouble(p.y);
        }
    }
    // Done last, so ModelBytes measures the model with every other change in place.
    for (const LengthWord& w : m_LengthWords)
        if (w.follows)
            w.model->m_OffsetToNextM3D = static_cast<std::int32_t>(ModelBytes(*w.model));
}

void CGltfPlan::Revert()
{
    if (!m_Applied)
        return;
    m_Applied = false;
    // Undoes Apply's steps in reverse order: length words, points, blocks, model edits,
    // sub-objects, then vertices.
    for (const LengthWord& w : m_LengthWords)
        w.model->m_OffsetToNextM3D = w.before;
    for (const PointSet& p : points) {
        p.point->m_X = p.bx;
        p.point->m_Y = p.by;
        p.point->m_Z = p.bz;
        p.point->m_U = p.bu;
        p.point->m_V = p.bv;
    }
    for (const BlockSet& b : blocks) {
        b.block->SetValue(CM3dInfo::kX, b.bx);
        b.block->SetValue(CM3dInfo::kY, b.by);
        b.block->SetValue(CM3dInfo::kZ, b.bz);
    }
    for (auto it = models.rbegin(); it != models.rend(); ++it)
        (*it)->Revert();
    // With removed {2, 5}, removedPolygons holds [p5, p2]; the insert loop puts p2 back at 2, then
    // p5 at 5.
    for (SubChange& c : subs) {
        CM3dSubObject& sub = *c.sub;
        // Added items were appended by Apply, so they come back off the end. Reversing restores
        // their first order, so a later Apply appends them the same way.
        for (std::size_t i = 0; i < c.verticesAdded; ++i)
            c.addedVertices.emplace_back(static_cast<CVertex*>(sub.m_Vertices.DetachAt(sub.m_Vertices.GetCount() - 1)));
        std::reverse(c.addedVertices.begin(), c.addedVertices.end());
        for (std::size_t i = 0; i < c.polygonsAdded; ++i)
            c.addedPolygons.emplace_back(
                static_cast<CPolygon*>(sub.m_Polygons.DetachAt(sub.m_Polygons.GetCount() - 1)));
        std::reverse(c.addedPolygons.begin(), c.addedPolygons.end());
        // Back in their places, lowest first (they were taken out highest
        // first).
        for (std::size_t i = c.removedPolygons.size(); i-- > 0;)
            sub.m_Polygons.InsertAt(c.removed[c.removedPolygons.size() - 1 - i], c.removedPolygons[i].release());
        c.removedPolygons.clear();
        // The header words get their earlier values whether or not Apply rewrote them.
        sub.m_VertexCount = c.vertexCount;
        sub.m_PolygonCount = c.polygonCount;
        sub.m_Size = c.size;
        sub.m_SizeHi = c.sizeHi;
    }
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
        it->vertex->m_X = it->bx;
        it->vertex->m_Y = it->by;
        it->vertex->m_Z = it->bz;
        it->vertex->m_U = it->bu;
        it->vertex->m_V = it->bv;
    }
}
