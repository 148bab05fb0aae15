/*
 * Inserts AI sections through the keep file, then notes which of the section lists changed length,
 * so that Undo and Redo touch only those lists. Each list's count is taken before InsertAISections
 * and compared after it. Undo detaches the inserted run from each changed list and holds it in its
 * Run. Redo splices the same objects back, and the destructor deletes any run still held.
 */
#include "CAddAISectionsCommand.h"

#include "CBfpKeep.h"
#include "CWall.h"

namespace {
// Lines 0-4 and the AI items: the lists an AI section spans.
std::vector<CVector*> SectionLists(CBfpKeep& keep)
{
    // A line the keep file lacks is simply left out, so the list positions do not follow line
    // numbers.
    std::vector<CVector*> lists;
    for (int l = 0; l < CBfpKeep::kAILineCount; ++l)
        if (CWall* line = keep.GetLine(l))
            lists.push_back(&line->m_Points);
    lists.push_back(&keep.m_AIItems);
    return lists;
}
} // namespace

CAddAISectionsCommand::CAddAISectionsCommand(CBfpKeep* keep, int index, int count)
    : CCommand("Add AI Sections"), m_Keep(keep), m_Index(index), m_Count(count)
{
}

CAddAISectionsCommand::~CAddAISectionsCommand()
{
    for (Run& r : m_Runs)
        CListSplice::Delete(r.taken);
}

bool CAddAISectionsCommand::Do()
{
    if (!m_Keep)
        return false;
    std::vector<CVector*> lists = SectionLists(*m_Keep);
    std::vector<int> before;
    for (CVector* l : lists)
        before.push_back(l->GetCount());
    if (!m_Keep->InsertAISections(m_Index, m_Count))
        return false;
    // Rebuilt on each successful Do, so a list whose count did not change is never detached on
    // Undo.
    m_Runs.clear();
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (lists[i]->GetCount() != before[i])
            m_Runs.push_back(Run{lists[i], {}});
    return true;
}

void CAddAISectionsCommand::Undo()
{
    // The run starts just after the copied section m_Index, where InsertAISections put the copies.
    for (Run& r : m_Runs)
        r.taken = CListSplice::Detach(*r.list, m_Index + 1, m_Index + m_Count);
}

void CAddAISectionsCommand::Redo()
{
    for (Run& r : m_Runs) {
        CListSplice::Insert(*r.list, m_Index + 1, r.taken);
        // Emptied so the destructor only deletes objects that are out of the lists.
        r.taken.clear();
    }
}
