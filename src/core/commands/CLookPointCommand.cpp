/*
 * Sets a track's look point as an undoable step: Do saves the current look coordinates in m_Old,
 * then Redo writes m_New and Undo writes m_Old back.
 */
#include "CLookPointCommand.h"

#include "CBfp.h"

#include <cstring>

CLookPointCommand::CLookPointCommand(CBfp* bfp, double x, double y, double z, std::string name)
    : CCommand(std::move(name)), m_Bfp(bfp), m_New{x, y, z}
{
}

bool CLookPointCommand::Do()
{
    if (!m_Bfp)
        return false;
    m_Old[0] = m_Bfp->m_LookX;
    m_Old[1] = m_Bfp->m_LookY;
    m_Old[2] = m_Bfp->m_LookZ;
    // The comparison is bit for bit, so an unchanged point returns false without writing, while
    // -0.0 against 0.0 counts as a change.
    if (std::memcmp(m_Old, m_New, sizeof m_Old) == 0)
        return false;
    Redo();
    return true;
}

void CLookPointCommand::Undo()
{
    m_Bfp->m_LookX = m_Old[0];
    m_Bfp->m_LookY = m_Old[1];
    m_Bfp->m_LookZ = m_Old[2];
}

void CLookPointCommand::Redo()
{
    m_Bfp->m_LookX = m_New[0];
    m_Bfp->m_LookY = m_New[1];
    m_Bfp->m_LookZ = m_New[2];
}
