/*
 * Checks the list of object pointers through its public calls: lookup by position and by pointer,
 * stepping with wrap-around, insertion, duplicate entries, and which removals delete the object.
 * Each test fills a list with Tracked objects, whose shared count goes up in the constructor and
 * down in the destructor, so a test can tell from the count whether the list deleted an entry's
 * object. The fixture resets that count before each test. Objects given with Add or inserted are
 * expected to be deleted by the list, and those given with AddReference are not.
 */
#include "CVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An object that counts how many of its kind are alive.
struct Tracked : CObject {
    // Shared by every Tracked. Tests compare it before and after a removal to see whether the list
    // deleted the object.
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};
int Tracked::alive = 0;

class VectorTest : public ::testing::Test {
protected:
    // Resets the shared count so that every count a test compares starts from zero.
    void SetUp() override { Tracked::alive = 0; }
};

} // namespace

// An empty list answers every lookup with null or -1, and every removal with zero entries taken
// out.
TEST_F(VectorTest, EmptyList)
{
    CVector v;
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetFirst(), nullptr);
    EXPECT_EQ(v.GetLast(), nullptr);
    EXPECT_EQ(v.GetAt(0), nullptr);
    Tracked x;
    EXPECT_EQ(v.IndexOf(&x), -1);
    EXPECT_EQ(v.Remove(&x), 0);
    EXPECT_EQ(v.Detach(&x), 0);
}

// On an empty list both steps return null and write a message naming the empty list into the
// optional string.
TEST_F(VectorTest, EmptyListNextAndPreviousShowTheirMessages)
{
    CVector v;
    Tracked x;
    std::string next, previous;
    EXPECT_EQ(v.GetNext(&x, &next), nullptr);
    EXPECT_EQ(v.GetPrevious(&x, &previous), nullptr);
    EXPECT_EQ(next, "Cannot find next item Empty List");
    EXPECT_EQ(previous, "Cannot find previous item Empty List");
}

// Positions outside 0..count-1, here -1 and 3, give null. Next from the last entry wraps to the
// first, and previous from the first wraps to the last. For an object the list does not hold, the
// result is null but the message string stays empty, unlike the empty-list case.
TEST_F(VectorTest, PositionsAndWrapAround)
{
    CVector v;
    Tracked a, b, c, d;
    v.AddReference(&a);
    v.AddReference(&b);
    v.AddReference(&c);
    EXPECT_EQ(v.GetAt(-1), nullptr);
    EXPECT_EQ(v.GetAt(3), nullptr);
    EXPECT_EQ(v.GetAt(1), &b);
    EXPECT_EQ(v.GetFirst(), &a);
    EXPECT_EQ(v.GetLast(), &c);
    EXPECT_EQ(v.GetNext(&c), &a);
    EXPECT_EQ(v.GetPrevious(&a), &c);
    EXPECT_EQ(v.GetNext(&a), &b);
    EXPECT_EQ(v.GetPrevious(&c), &b);
    EXPECT_EQ(v.IndexOf(&c), 2);
    std::string message;
    EXPECT_EQ(v.GetNext(&d, &message), nullptr);
    EXPECT_EQ(v.GetPrevious(&d, &message), nullptr);
    EXPECT_TRUE(message.empty());
}

TEST_F(VectorTest, InsertAfter)
{
    struct Case {
        const char* name;
        bool keyHeld;
        bool emptyList;
        std::vector<int> expected; // positions of a, b, c, x as 0..3
    };
    // Each case gives the object, as an index into objs, expected at each position. Inserting x
    // after b gives a, b, x, c. A key the list does not hold puts x at the end. On an empty list x
    // is the only entry.
    const Case cases[] = {
        {"after b", true, false, {0, 1, 3, 2}},
        {"key not held appends", false, false, {0, 1, 2, 3}},
        {"empty list", false, true, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tracked a, b, c, z;
        // x comes from new because the inserted entry is owned, so v deletes it when v goes out of
        // scope at the end of each pass.
        Tracked* x = new Tracked;
        Tracked* objs[4] = {&a, &b, &c, x};
        CVector v;
        if (!k.emptyList) {
            v.AddReference(&a);
            v.AddReference(&b);
            v.AddReference(&c);
        }
        // z is never added, so the second and third cases insert after a missing key.
        v.InsertAfter(k.keyHeld ? static_cast<CObject*>(&b) : &z, x);
        ASSERT_EQ(v.GetCount(), static_cast<int>(k.expected.size()));
        for (std::size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_EQ(v.GetAt(static_cast<int>(i)), objs[k.expected[i]]);
        EXPECT_TRUE(v.IsOwnedAt(v.IndexOf(x))); // the inserted entry is owned
    }
}

// The same pointer added twice takes two entries. IndexOf finds the first one, and Remove takes
// out only that first entry and returns 1, so the later copy of a moves up to index 1.
TEST_F(VectorTest, DuplicatesTakeTwoEntries)
{
    CVector v;
    Tracked a, b;
    v.AddReference(&a);
    v.AddReference(&b);
    v.AddReference(&a);
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_EQ(v.IndexOf(&a), 0);
    EXPECT_EQ(v.Remove(&a), 1);
    EXPECT_EQ(v.GetCount(), 2);
    EXPECT_EQ(v.GetAt(0), &b);
    EXPECT_EQ(v.GetAt(1), &a);
}

// Remove returns the number of entries taken out, and deletes the object only for an entry given
// with Add. Detach takes an owned entry out without deleting it, which leaves the delete to the
// test. A referenced stack object survives Remove.
TEST_F(VectorTest, RemoveDeletesOnlyOwnedObjectsDetachNever)
{
    CVector v;
    Tracked* owned = new Tracked;
    Tracked* detached = new Tracked;
    Tracked referenced;
    v.Add(owned);
    v.Add(detached);
    v.AddReference(&referenced);
    EXPECT_EQ(Tracked::alive, 3);

    EXPECT_EQ(v.Remove(owned), 1);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(v.Detach(detached), 1);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(v.Remove(&referenced), 1);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(v.GetCount(), 0);
    delete detached;
}

// Leaving the scope destroys both lists: the five objects given with Add are deleted, taking the
// count from 10 to 5, and the five references stay alive.
TEST_F(VectorTest, DestroyingDeletesOwnedObjectsOnly)
{
    Tracked refs[5];
    {
        CVector owned, references;
        for (int i = 0; i < 5; ++i) {
            owned.Add(new Tracked);
            references.AddReference(&refs[i]);
        }
        EXPECT_EQ(Tracked::alive, 10);
    }
    EXPECT_EQ(Tracked::alive, 5);
}

// LiveInstances counts lists that exist, and each list adds one while it lives. The test compares
// against the value read first rather than against a fixed number. RemoveAll empties the list and
// deletes its owned objects.
TEST_F(VectorTest, RemoveAllAndInstanceCounter)
{
    int before = CVector::LiveInstances();
    {
        CVector v;
        EXPECT_EQ(CVector::LiveInstances(), before + 1);
        v.Add(new Tracked);
        v.Add(new Tracked);
        v.RemoveAll();
        EXPECT_EQ(v.GetCount(), 0);
        EXPECT_EQ(v.GetFirst(), nullptr);
        EXPECT_EQ(Tracked::alive, 0);
    }
    EXPECT_EQ(CVector::LiveInstances(), before);
}

// InsertAt(0) puts b before a. DetachAt hands back the object and reports through the flag that
// its entry was owned, leaving the delete to the caller. A position past the end removes nothing
// and returns 0. RemoveAt on the owned b deletes it, so no Tracked is left.
TEST_F(VectorTest, PositionalEditing)
{
    CVector v;
    Tracked* a = new Tracked;
    Tracked* b = new Tracked;
    v.Add(a);
    v.InsertAt(0, b);
    EXPECT_EQ(v.GetAt(0), b);
    bool owned = false;
    EXPECT_EQ(v.DetachAt(1, &owned), a);
    EXPECT_TRUE(owned);
    delete a;
    EXPECT_EQ(v.RemoveAt(5), 0);
    EXPECT_EQ(v.RemoveAt(0), 1);
    EXPECT_EQ(Tracked::alive, 0);
}
