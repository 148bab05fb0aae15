/*
 * Records a block's x, y and z values before writing the new ones, so Undo and Redo just write one
 * set of three back through Set.
 */
#include "CBlockEditCommand.h"

#include "CM3dInfo.h"

namespace {
const int kPositions[3] = {CM3dInfo::kX, CM3dInfo::kY, CM3dInfo::kZ};
}

CBlockEditCommand::CBlockEditCommand(CM3dInfo* block, int x, int y, int z)
    : CCommand("Edit Block"), m_Block(block), m_New{x, y, z}
{
}

bool CBlockEditCommand::Do()
{
    if (!m_Block)
        return false;
    bool changes = false;
    for (int i = 0; i < 3; ++i) {
        // The old values are read for all three positions, even ones the change test skips.
        m_Old[i] = m_Block->GetValue(kPositions[i]);
        // A position the record does not have cannot change.
        if (kPositions[i] < m_Block->GetValueCount() && m_Old[i] != m_New[i])
            changes = true;
    }
    // Identical values leave no change, and the stack then drops the command.
    if (!changes)
        return false;
    Set(m_New);
    return true;
}

void CBlockEditCommand::Undo() { Set(m_Old); }

void CBlockEditCommand::Redo() { Set(m_New); }

void CBlockEditCommand::Set(const int values[3])
{
    for (int i = 0; i < 3; ++i)
        m_Block->SetValue(kPositions[i], values[i]);
}
