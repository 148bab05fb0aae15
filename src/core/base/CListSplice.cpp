/*
 * Moves runs of list entries out and back in, keeping each entry's ownership flag. Every removal
 * and addition happens at the list's end, so no middle erase shifts the remainder once per entry.
 * Detach and Insert park the entries after the affected spot, work on the shortened list, then
 * append the parked entries back.
 */
#include "CListSplice.h"

#include "CVector.h"

#include <algorithm>

namespace {
// Detaches from the last entry backwards, each removal at the end, and fills the result in
// original order; from at or past the count gives an empty result.
CListSplice::Items DetachTail(CVector& list, int from)
{
    CListSplice::Items tail;
    const int n = list.GetCount();
    if (from < n)
        tail.resize(static_cast<std::size_t>(n - from));
    for (int k = n - 1; k >= from; --k) {
        bool owned = true;
        CObject* o = list.DetachAt(k, &owned);
        tail[static_cast<std::size_t>(k - from)] = CListSplice::Item{o, owned};
    }
    return tail;
}

void Append(CVector& list, const CListSplice::Items& items)
{
    for (const CListSplice::Item& it : items) {
        if (it.owned)
            list.Add(it.object);
        else
            list.AddReference(it.object);
    }
}
} // namespace

CListSplice::Items CListSplice::Detach(CVector& list, int from, int to)
{
    const int lo = std::max(from, 0);
    const int hi = std::min(to, list.GetCount() - 1);
    if (lo > hi)
        return Items();
    // Example: with five entries, Detach(1,2) parks 3 and 4, takes out 1 and 2, then leaves 0,3,4.
    Items tail = DetachTail(list, hi + 1);
    Items run = DetachTail(list, lo);
    Append(list, tail);
    return run;
}

void CListSplice::Insert(CVector& list, int at, const Items& items)
{
    at = std::min(std::max(at, 0), list.GetCount());
    Items tail = DetachTail(list, at);
    list.Reserve(static_cast<std::size_t>(list.GetCount()) + items.size() + tail.size());
    Append(list, items);
    Append(list, tail);
}

void CListSplice::Delete(Items& items)
{
    for (const Item& it : items)
        if (it.owned)
            delete it.object;
    items.clear();
}
