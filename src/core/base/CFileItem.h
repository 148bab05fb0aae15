#pragma once

#include "CDisplayItem.h"

// A file shown in the object tree: one entry stands for it, with the file's
// own branch below. The entry is the file's; it leaves the tree with the
// file.
class CFileItem : public CDisplayItem {
public:
    explicit CFileItem(int typeCode) : CDisplayItem(typeCode) {}
    CFileItem(const CFileItem&) = delete;
    CFileItem& operator=(const CFileItem&) = delete;
    ~CFileItem() override;

    // Fills the file's branch below entry.
    virtual void FillTree(TreeEntry entry, ITreeSink& tree) = 0;

    // Makes entry of tree the one standing for this file: its data is the
    // file and the file's branch is filled below it.
    void ListAt(ITreeSink& tree, TreeEntry entry);
    void SetTreeEntry(ITreeSink* tree, TreeEntry entry);
    TreeEntry GetTreeEntry() const { return m_TreeEntry; }

    // Counts the changes the file's own editing functions made since it was
    // created: a file read and never changed since has the count it had
    // right after reading.
    void NoteEdit() { ++m_EditCount; }
    unsigned EditCount() const { return m_EditCount; }

protected:
    // Takes the file's entry out of the tree now (a file whose children go
    // before the entry would otherwise go calls it first).
    void ReleaseTreeEntry();

private:
    ITreeSink* m_Tree = nullptr;
    TreeEntry m_TreeEntry = 0;
    unsigned m_EditCount = 0;
};
