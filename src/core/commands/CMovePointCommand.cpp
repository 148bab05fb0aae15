/*
 * Moves one vertex to fixed coordinates as an undoable step, reading and writing through
 * CPointChanges; Do records the old coordinates, and later moves of the same vertex can fold into
 * this command through MergeWith.
 */
#include "CMovePointCommand.h"

#include "CVertex.h"

CMovePointCommand::CMovePointCommand(CVertex* point, double x, double y, double z, std::string name)
    : CCommand(std::move(name)), m_Point(point), m_New{x, y, z}
{
}

bool CMovePointCommand::Do()
{
    if (!m_Point)
        return false;
    m_Old = CPointChanges::Get(*m_Point);
    if (CPointChanges::Same(m_Old, m_New))
        return false;
    CPointChanges::Set(*m_Point, m_New);
    return true;
}

void CMovePointCommand::Undo() { CPointChanges::Set(*m_Point, m_Old); }

void CMovePointCommand::Redo() { CPointChanges::Set(*m_Point, m_New); }

bool CMovePointCommand::MergeWith(const CCommand& later)
{
    const auto* move = dynamic_cast<const CMovePointCommand*>(&later);
    if (!move || move->m_Point != m_Point)
        return false;
    // Only the target is taken from the later move; m_Old stays, so one Undo returns the vertex to
    // where the first merged step found it.
    m_New = move->m_New;
    return true;
}
