#pragma once

#include "CObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The container of every collection of program objects: an ordered list of
// object pointers, each entry either owning its object (deleted when the entry
// goes) or only referring to it. Positional access is constant time.
class CVector : public CObject {
public:
    explicit CVector(int typeId = -1);
    ~CVector() override;

    CVector(const CVector&) = delete;
    CVector& operator=(const CVector&) = delete;

    void Add(CObject* object) { m_Entries.push_back(Entry{object, true}); }
    // Takes the object over as an owned entry.
    template <class T> void Add(std::unique_ptr<T> object) { Add(static_cast<CObject*>(object.release())); }
    void AddReference(CObject* object) { m_Entries.push_back(Entry{object, false}); }
    // Inserts an owned entry directly after the first entry holding key;
    // appends when no entry holds it.
    void InsertAfter(CObject* key, CObject* object);
    // Inserts an owned entry at position (0..count); used by the editing
    // operations that know the position already.
    void InsertAt(int position, CObject* object, bool owned = true);
    int Remove(CObject* object);
    int Detach(CObject* object);
    // Removes the entry at position; deletes the object when owned.
    int RemoveAt(int position);
    // Takes the entry at position out without deleting its object; returns
    // the object and whether the entry owned it.
    CObject* DetachAt(int position, bool* wasOwned = nullptr);
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    CObject* GetAt(int position) const
    {
        if (position < 0 || position >= GetCount())
            return nullptr;
        return m_Entries[static_cast<std::size_t>(position)].Object();
    }
    CObject* GetFirst() const;
    CObject* GetLast() const;
    int IndexOf(const CObject* object) const;
    // On an empty list these return null and, when message is given, set it
    // to the text the program shows for that.
    CObject* GetNext(const CObject* object, std::string* message = nullptr) const;
    CObject* GetPrevious(const CObject* object, std::string* message = nullptr) const;
    bool IsOwnedAt(int position) const;

    template <class T> T* At(int position) const { return static_cast<T*>(GetAt(position)); }

    void Reserve(std::size_t n);
    int GetTypeId() const { return m_TypeId; }

    static int LiveInstances();

private:
    // A position of the list: the object's address, its lowest bit telling
    // whether the list owns the object (objects hold a table pointer, so
    // their addresses are even). Long lists of points take 8 bytes a point.
    class Entry {
    public:
        Entry(CObject* object, bool owned)
            : m_Bits(reinterpret_cast<std::uintptr_t>(object) | static_cast<std::uintptr_t>(owned))
        {
        }
        CObject* Object() const { return reinterpret_cast<CObject*>(m_Bits & ~std::uintptr_t(1)); }
        bool Owned() const { return (m_Bits & 1) != 0; }

    private:
        std::uintptr_t m_Bits;
    };
    int TakeOut(const CObject* object, bool deleteOwned);

    std::vector<Entry> m_Entries;
    int m_TypeId;
};
