#pragma once

#include <cstdint>
#include <string>

class CDisplayItem;

// Opaque handle of an object tree entry; 0 means none.
using TreeEntry = std::uintptr_t;

// The object tree as the data objects see it: they add their entries, hang
// themselves on them as data and delete them again.
class ITreeSink {
public:
    virtual ~ITreeSink() = default;

    // Adds a new last child of parent (0 adds at the top level).
    virtual TreeEntry AddTreeEntry(TreeEntry parent, const std::string& text, int image) = 0;
    virtual void SetEntryData(TreeEntry entry, CDisplayItem* item) = 0;
    virtual CDisplayItem* GetEntryData(TreeEntry entry) const = 0;
    // Deletes the entry and all its children.
    virtual void DeleteEntry(TreeEntry entry) = 0;
    virtual TreeEntry GetRootEntry() const = 0;
    // Changes the text of an entry (a point that moved); unknown entries
    // are left alone.
    virtual void SetEntryText(TreeEntry /*entry*/, const std::string& /*text*/) {}
    // The children of an entry; none for an entry that is gone (and for a
    // sink that keeps no entries).
    virtual int GetChildCount(TreeEntry /*entry*/) const { return 0; }
    virtual TreeEntry GetChild(TreeEntry /*entry*/, int /*i*/) const { return 0; }
    virtual std::string GetText(TreeEntry /*entry*/) const { return std::string(); }
    // Bulk insertion hint: redrawing off while many entries go in.
    virtual void SetRedraw(bool /*on*/) {}
    virtual void ExpandEntry(TreeEntry /*entry*/) {}
    // Shows every entry added since the last flush at once.
    virtual void Flush() {}
};
