/*
 * Keeps the history as owned steps, with m_Index counting those done: steps below it can be undone
 * and steps from it up can be redone. Do runs a command and hands it to the open group, merges it
 * into the open drag's last step, or passes it to Record, which cuts the redo list and applies the
 * limit. m_CleanIndex marks the save point and IsModified compares it with m_Index. Each public
 * change reads IsModified before and after, so listeners hear ModifiedChanged only when the state
 * really flips.
 */
#include "CCommandStack.h"

#include "CCompoundCommand.h"

#include <algorithm>

CCommandStack::CCommandStack() = default;
CCommandStack::~CCommandStack() = default;

bool CCommandStack::Do(std::unique_ptr<CCommand> command)
{
    if (!command)
        return false;
    // Read before the command runs, so NotifyModified can tell whether this step flipped the
    // modified state.
    const bool wasModified = IsModified();
    if (!command->Do())
        return false;
    const CCommand* done = command.get();
    // Inside a group the command joins the compound unrecorded, and drag merging is bypassed;
    // EndGroup records the compound later.
    if (m_Group) {
        m_Group->AddDone(std::move(command));
        Notify(Event::Done, done);
        NotifyModified(wasModified);
        return true;
    }
    // A later step of the drag that made the last step folds into it.
    if (m_DragOpen && m_DragStep >= 0 && m_DragStep == m_Index - 1 && command->GetMergeId() != 0) {
        CCommand* last = m_Steps[static_cast<std::size_t>(m_DragStep)].get();
        if (last->GetMergeId() == command->GetMergeId() && last->MergeWith(*command)) {
            // After a merge the step holds a newer state than the one saved. If that step ended at
            // the save point (clean 5, index 5), no step boundary matches the save point any more.
            if (m_CleanIndex == m_Index)
                m_CleanIndex = -1;
            Notify(Event::Done, last);
            NotifyModified(wasModified);
            return true;
        }
    }
    Record(std::move(command));
    // Remembers where this command landed, so the drag's next command can merge into it.
    if (m_DragOpen)
        m_DragStep = m_Index - 1;
    Notify(Event::Done, done);
    NotifyModified(wasModified);
    return true;
}

void CCommandStack::Record(std::unique_ptr<CCommand> command)
{
    if (m_Index < static_cast<int>(m_Steps.size())) {
        // Undone steps can no longer be redone. Drop them newest first: a
        // step may hold objects that an older one refers to.
        while (static_cast<int>(m_Steps.size()) > m_Index)
            m_Steps.pop_back();
        // A save point among the dropped steps can never be reached again.
        if (m_CleanIndex > m_Index)
            m_CleanIndex = -1;
    }
    m_Steps.push_back(std::move(command));
    ++m_Index;
    // A limit of 0 keeps every step.
    if (m_Limit > 0)
        while (static_cast<int>(m_Steps.size()) > m_Limit)
            DropOldest();
}

void CCommandStack::DropOldest()
{
    m_Steps.erase(m_Steps.begin());
    --m_Index;
    // A drag step at 0 becomes -1, so the drag's next command starts a new step instead of
    // merging.
    if (m_DragStep >= 0)
        --m_DragStep;
    if (m_CleanIndex >= 0)
        --m_CleanIndex; // 0 - 1: the save point went with the step
}

bool CCommandStack::Undo()
{
    // Closing an open group records it first, so the group is what this call then undoes.
    EndDrag();
    while (m_GroupDepth > 0)
        EndGroup();
    if (!CanUndo())
        return false;
    const bool wasModified = IsModified();
    // With 3 steps done, m_Index drops to 2 and step 2, the newest done, is undone.
    CCommand* c = m_Steps[static_cast<std::size_t>(--m_Index)].get();
    c->Undo();
    Notify(Event::Undone, c);
    NotifyModified(wasModified);
    return true;
}

bool CCommandStack::Redo()
{
    EndDrag();
    while (m_GroupDepth > 0)
        EndGroup();
    if (!CanRedo())
        return false;
    const bool wasModified = IsModified();
    // Redoes the first undone step, at the old m_Index, then moves past it.
    CCommand* c = m_Steps[static_cast<std::size_t>(m_Index++)].get();
    c->Redo();
    Notify(Event::Redone, c);
    NotifyModified(wasModified);
    return true;
}

bool CCommandStack::CanUndo() const { return m_Index > 0; }
bool CCommandStack::CanRedo() const { return m_Index < static_cast<int>(m_Steps.size()); }

std::string CCommandStack::UndoName() const
{
    return CanUndo() ? m_Steps[static_cast<std::size_t>(m_Index - 1)]->GetName() : std::string();
}

std::string CCommandStack::RedoName() const
{
    return CanRedo() ? m_Steps[static_cast<std::size_t>(m_Index)]->GetName() : std::string();
}

std::string CCommandStack::UndoText() const { return CanUndo() ? "Undo " + UndoName() : std::string("Undo"); }

std::string CCommandStack::RedoText() const { return CanRedo() ? "Redo " + RedoName() : std::string("Redo"); }

void CCommandStack::BeginDrag()
{
    m_DragOpen = true;
    // Stays -1 until the drag's first command is recorded, so that command never merges into an
    // older step.
    m_DragStep = -1;
}

void CCommandStack::EndDrag()
{
    m_DragOpen = false;
    m_DragStep = -1;
}

void CCommandStack::BeginGroup(const std::string& name)
{
    // Only the outermost call creates the compound and names it; inner calls only count depth.
    if (m_GroupDepth++ == 0)
        m_Group = std::make_unique<CCompoundCommand>(name);
}

void CCommandStack::EndGroup()
{
    // Returns on an unmatched call, or while inner groups are still open.
    if (m_GroupDepth == 0 || --m_GroupDepth > 0)
        return;
    std::unique_ptr<CCompoundCommand> group = std::move(m_Group);
    // An empty group leaves no step and is discarded.
    if (group->GetCount() == 0)
        return;
    // A group of one is recorded as that command itself, so the Edit menu shows its own name.
    std::unique_ptr<CCommand> step = group->TakeOnly();
    if (!step)
        step = std::move(group);
    // Its parts were done (and announced) one by one; only record it.
    const bool wasModified = IsModified();
    Record(std::move(step));
    NotifyModified(wasModified);
}

void CCommandStack::MarkSaved()
{
    const bool wasModified = IsModified();
    m_CleanIndex = m_Index;
    NotifyModified(wasModified);
}

bool CCommandStack::IsModified() const
{
    // An open group whose parts changed data counts as modified before it is recorded.
    if (m_Group && m_Group->ChangesData())
        return true;
    if (m_CleanIndex < 0)
        return true;
    // Scans in either direction from the save point: saved at 2 and now at 4 checks steps 2 and 3.
    // If only look-point steps lie between, the document stays unmodified.
    const int lo = std::min(m_CleanIndex, m_Index), hi = std::max(m_CleanIndex, m_Index);
    for (int i = lo; i < hi; ++i)
        if (m_Steps[static_cast<std::size_t>(i)]->ChangesData())
            return true;
    return false;
}

void CCommandStack::Clear(bool saved)
{
    const bool wasModified = IsModified();
    m_Group.reset();
    m_GroupDepth = 0;
    EndDrag();
    while (!m_Steps.empty())
        m_Steps.pop_back();
    m_Index = 0;
    // With saved false the save point is gone, and the document reads as modified until the next
    // MarkSaved.
    m_CleanIndex = saved ? 0 : -1;
    Notify(Event::Cleared, nullptr);
    NotifyModified(wasModified);
}

void CCommandStack::SetLimit(int limit)
{
    // A negative limit counts as 0, meaning no limit.
    m_Limit = std::max(limit, 0);
    if (m_Limit > 0) {
        // Undone steps go first, then the oldest.
        while (static_cast<int>(m_Steps.size()) > m_Limit && m_Index < static_cast<int>(m_Steps.size())) {
            m_Steps.pop_back();
            // A save point beyond the new end was among the dropped undone steps.
            if (m_CleanIndex > static_cast<int>(m_Steps.size()))
                m_CleanIndex = -1;
        }
        while (static_cast<int>(m_Steps.size()) > m_Limit)
            DropOldest();
    }
}

int CCommandStack::AddListener(Listener listener)
{
    // Ids start at 1 and are not reused, so removing one id never removes a later listener.
    m_Listeners.emplace_back(m_NextListener, std::move(listener));
    return m_NextListener++;
}

void CCommandStack::RemoveListener(int id)
{
    m_Listeners.erase(
        std::remove_if(m_Listeners.begin(), m_Listeners.end(), [id](const auto& l) { return l.first == id; }),
        m_Listeners.end());
}

void CCommandStack::Notify(Event event, const CCommand* command)
{
    // A listener may remove itself: call from a copy.
    auto listeners = m_Listeners;
    for (auto& l : listeners)
        if (l.second)
            l.second(event, command);
}

void CCommandStack::NotifyModified(bool before)
{
    if (IsModified() != before)
        Notify(Event::ModifiedChanged, nullptr);
}
