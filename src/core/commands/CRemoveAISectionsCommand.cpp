/*
 * Removes a section range from the keep file's AI lines and AI item list as an undoable step,
 * holding the detached objects in one Run per list that lost any. Undo reinserts them, Redo
 * detaches them again, and the destructor frees whatever is still held.
 */
#include "CRemoveAISectionsCommand.h"

#include "CBfpKeep.h"
#include "CWall.h"

#include <algorithm>

CRemoveAISectionsCommand::CRemoveAISectionsCommand(CBfpKeep* keep, int from, int to)
    : CCommand("Remove AI Sections"), m_Keep(keep), m_From(from), m_To(to)
{
}

CRemoveAISectionsCommand::~CRemoveAISectionsCommand()
{
    for (Run& r : m_Runs)
        CListSplice::Delete(r.taken);
}

bool CRemoveAISectionsCommand::Do()
{
    if (!m_Keep)
        return false;
    m_Runs.clear();
    std::vector<CVector*> lists;
    for (int l = 0; l < CBfpKeep::kAILineCount; ++l)
        if (CWall* line = m_Keep->GetLine(l))
            lists.push_back(&line->m_Points);
    lists.push_back(&m_Keep->m_AIItems);
    for (CVector* list : lists) {
        CListSplice::Items taken = CListSplice::Detach(*list, m_From, m_To);
        if (!taken.empty())
            m_Runs.push_back(Run{list, std::max(m_From, 0), std::move(taken)});
    }
    return !m_Runs.empty();
}

void CRemoveAISectionsCommand::Undo()
{
    for (Run& r : m_Runs) {
        CListSplice::Insert(*r.list, r.at, r.taken);
        // Cleared after reinsertion so the destructor does not delete objects the list holds
        // again.
        r.taken.clear();
    }
}

void CRemoveAISectionsCommand::Redo()
{
    for (Run& r : m_Runs)
        r.taken = CListSplice::Detach(*r.list, m_From, m_To);
}
