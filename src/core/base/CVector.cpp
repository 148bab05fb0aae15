/*
 * Implements the owning pointer list on a std::vector of tagged entries, so inserts and erases in
 * the middle shift the later entries, and searches by object compare addresses linearly from the
 * front. Removals take the entry out of the vector before deleting an owned object, so the
 * object's destructor sees the list without it. A process-wide atomic count tracks how many lists
 * exist.
 */
#include "CVector.h"

#include "CMemoryHints.h"

#include <atomic>

namespace {
std::atomic<int> g_liveVectors{0};
}

CVector::CVector(int typeId) : m_TypeId(typeId) { ++g_liveVectors; }

CVector::~CVector()
{
    // RemoveAll deletes owned objects and leaves referred-to ones alone.
    --g_liveVectors;
    RemoveAll();
}

int CVector::LiveInstances() { return g_liveVectors.load(); }

void CVector::InsertAfter(CObject* key, CObject* object)
{
    int at = IndexOf(key);
    // An unknown key appends, as Add does.
    if (at < 0) {
        Add(object);
        return;
    }
    m_Entries.insert(m_Entries.begin() + at + 1, Entry{object, true});
}

void CVector::InsertAt(int position, CObject* object, bool owned)
{
    // Out-of-range positions clamp to either end instead of failing.
    if (position < 0)
        position = 0;
    if (position > GetCount())
        position = GetCount();
    m_Entries.insert(m_Entries.begin() + position, Entry{object, owned});
}

int CVector::TakeOut(const CObject* object, bool deleteOwned)
{
    int at = IndexOf(object);
    if (at < 0)
        return 0;
    // Copied before the erase, since the erase moves the later entries into its slot.
    Entry e = m_Entries[static_cast<std::size_t>(at)];
    m_Entries.erase(m_Entries.begin() + at);
    if (deleteOwned && e.Owned())
        delete e.Object();
    return 1;
}

// Both return 1 when the object was listed and 0 otherwise; only the first matching entry is
// taken.
int CVector::Remove(CObject* object) { return TakeOut(object, true); }

int CVector::Detach(CObject* object) { return TakeOut(object, false); }

int CVector::RemoveAt(int position)
{
    if (position < 0 || position >= GetCount())
        return 0;
    Entry e = m_Entries[static_cast<std::size_t>(position)];
    m_Entries.erase(m_Entries.begin() + position);
    if (e.Owned())
        delete e.Object();
    return 1;
}

CObject* CVector::DetachAt(int position, bool* wasOwned)
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    Entry e = m_Entries[static_cast<std::size_t>(position)];
    m_Entries.erase(m_Entries.begin() + position);
    if (wasOwned)
        *wasOwned = e.Owned();
    return e.Object();
}

void CVector::RemoveAll()
{
    // Take the entries out first so that destructors that look at this list
    // see it empty.
    std::vector<Entry> entries;
    entries.swap(m_Entries);
    for (const Entry& e : entries)
        if (e.Owned())
            delete e.Object();
}

bool CVector::IsOwnedAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return false;
    return m_Entries[static_cast<std::size_t>(position)].Owned();
}

CObject* CVector::GetFirst() const { return m_Entries.empty() ? nullptr : m_Entries.front().Object(); }

CObject* CVector::GetLast() const { return m_Entries.empty() ? nullptr : m_Entries.back().Object(); }

int CVector::IndexOf(const CObject* object) const
{
    const std::size_t n = m_Entries.size();
    for (std::size_t i = 0; i < n; ++i)
        if (m_Entries[i].Object() == object)
            return static_cast<int>(i);
    return -1;
}

CObject* CVector::GetNext(const CObject* object, std::string* message) const
{
    if (m_Entries.empty()) {
        if (message)
            *message = "Cannot find next item Empty List";
        return nullptr;
    }
    int at = IndexOf(object);
    // An object that is not in a non-empty list gives null, without a message.
    if (at < 0)
        return nullptr;
    // Wraps around: the last entry's next is the first, and GetPrevious mirrors this.
    if (at + 1 >= GetCount())
        return GetFirst();
    return m_Entries[static_cast<std::size_t>(at + 1)].Object();
}

CObject* CVector::GetPrevious(const CObject* object, std::string* message) const
{
    if (m_Entries.empty()) {
        if (message)
            *message = "Cannot find previous item Empty List";
        return nullptr;
    }
    int at = IndexOf(object);
    if (at < 0)
        return nullptr;
    if (at == 0)
        return GetLast();
    return m_Entries[static_cast<std::size_t>(at - 1)].Object();
}

void CVector::Reserve(std::size_t n)
{
    // Only a reallocation gives fresh memory to prefault.
    const bool fresh = m_Entries.capacity() < n;
    m_Entries.reserve(n);
    // A long list is about to be filled: its pages in one go.
    constexpr std::size_t kLong = std::size_t(32) << 10;
    // With 8-byte entries the threshold is 4096 entries; only the capacity beyond the current
    // entries, the part about to be filled, is advised.
    if (fresh && n * sizeof(Entry) >= kLong)
        CMemoryHints::Prefault(m_Entries.data() + m_Entries.size(),
                               (m_Entries.capacity() - m_Entries.size()) * sizeof(Entry));
}
