/*
 * Records which vertices an edit moved: Capture snapshots the candidates, the caller runs the
 * edit, KeepChanged drops the unmoved ones and stores the new values, and then RestoreOld and
 * ApplyNew replay the old or new coordinates.
 */
#include "CPointChanges.h"

#include "CVertex.h"

#include <cstring>

void CPointChanges::Capture(std::vector<CVertex*> points)
{
    m_Points = std::move(points);
    m_Old.clear();
    m_New.clear();
    m_Old.reserve(m_Points.size());
    for (const CVertex* p : m_Points)
        m_Old.push_back(Get(*p));
}

void CPointChanges::KeepChanged()
{
    std::size_t kept = 0;
    m_New.clear();
    for (std::size_t i = 0; i < m_Points.size(); ++i) {
        Coords now = Get(*m_Points[i]);
        if (Same(now, m_Old[i]))
            continue;
        // Compacts in place: kept never passes i, so entries move down without overwriting unread
        // ones, and m_New grows in step, keeping all three vectors index-aligned.
        m_Points[kept] = m_Points[i];
        m_Old[kept] = m_Old[i];
        m_New.push_back(now);
        ++kept;
    }
    m_Points.resize(kept);
    m_Old.resize(kept);
    m_Points.shrink_to_fit();
    m_Old.shrink_to_fit();
}

void CPointChanges::RestoreOld() const
{
    // Backwards, so that a point listed twice ends at its first old value.
    for (std::size_t i = m_Points.size(); i-- > 0;)
        Set(*m_Points[i], m_Old[i]);
}

void CPointChanges::ApplyNew() const
{
    for (std::size_t i = 0; i < m_Points.size(); ++i)
        Set(*m_Points[i], m_New[i]);
}

CPointChanges::Coords CPointChanges::Get(const CVertex& p) { return Coords{p.m_X, p.m_Y, p.m_Z}; }

void CPointChanges::Set(CVertex& p, const Coords& c)
{
    p.m_X = c.x;
    p.m_Y = c.y;
    p.m_Z = c.z;
}

bool CPointChanges::Same(const Coords& a, const Coords& b) { return std::memcmp(&a, &b, sizeof(Coords)) == 0; }
