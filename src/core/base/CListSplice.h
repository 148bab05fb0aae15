#pragma once

#include <vector>

class CObject;
class CVector;

// Taking a run of entries out of a list without deleting their objects, and
// putting such a run back, in time proportional to the list's length
// whatever the run's length.
class CListSplice {
public:
    struct Item {
        CObject* object;
        bool owned;
    };
    using Items = std::vector<Item>;

    // Takes out the entries at positions from..to (clamped to the list) in
    // order; empty when none exists.
    static Items Detach(CVector& list, int from, int to);
    // Puts items back so that the first is at position at.
    static void Insert(CVector& list, int at, const Items& items);
    // Deletes the owned objects of items and empties it.
    static void Delete(Items& items);
};
