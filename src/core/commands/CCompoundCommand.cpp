/*
 * Keeps two lists of parts: m_Pending, added by Add and run by Do, and m_Done, the parts that made
 * a change, whether through Do or through AddDone from a command group. Undo walks m_Done
 * backwards and Redo walks it forwards, so each part meets the state it was done on.
 */
#include "CCompoundCommand.h"

void CCompoundCommand::Add(std::unique_ptr<CCommand> command)
{
    if (command)
        m_Pending.push_back(std::move(command));
}

void CCompoundCommand::AddDone(std::unique_ptr<CCommand> command)
{
    if (command)
        m_Done.push_back(std::move(command));
}

bool CCompoundCommand::Do()
{
    // A part whose Do returns false is dropped when m_Pending is cleared.
    for (auto& c : m_Pending)
        if (c->Do())
            m_Done.push_back(std::move(c));
    m_Pending.clear();
    return !m_Done.empty();
}

void CCompoundCommand::Undo()
{
    for (auto it = m_Done.rbegin(); it != m_Done.rend(); ++it)
        (*it)->Undo();
}

void CCompoundCommand::Redo()
{
    for (auto& c : m_Done)
        c->Redo();
}

bool CCompoundCommand::ChangesData() const
{
    for (const auto& c : m_Done)
        if (c->ChangesData())
            return true;
    return false;
}

CCommand* CCompoundCommand::GetAt(int i) const
{
    if (i < 0)
        return nullptr;
    // Indexes m_Done first, then m_Pending: with 2 done and 1 pending, i = 2 gives the pending
    // part.
    std::size_t k = static_cast<std::size_t>(i);
    if (k < m_Done.size())
        return m_Done[k].get();
    k -= m_Done.size();
    return k < m_Pending.size() ? m_Pending[k].get() : nullptr;
}

std::unique_ptr<CCommand> CCompoundCommand::TakeOnly()
{
    // Null unless exactly one part is done and none is pending; the caller then keeps the compound
    // itself.
    if (m_Done.size() != 1 || !m_Pending.empty())
        return nullptr;
    std::unique_ptr<CCommand> only = std::move(m_Done.front());
    m_Done.clear();
    return only;
}
