/*
 * Links a file item to its one tree entry, filling its branch in ListAt and deleting that entry
 * when the item is destroyed.
 */
#include "CFileItem.h"

CFileItem::~CFileItem() { ReleaseTreeEntry(); }

void CFileItem::ListAt(ITreeSink& tree, TreeEntry entry)
{
    SetTreeEntry(&tree, entry);
    tree.SetEntryData(entry, this);
    FillTree(entry, tree);
}

void CFileItem::SetTreeEntry(ITreeSink* tree, TreeEntry entry)
{
    m_Tree = tree;
    m_TreeEntry = entry;
}

void CFileItem::ReleaseTreeEntry()
{
    if (m_TreeEntry && m_Tree)
        m_Tree->DeleteEntry(m_TreeEntry);
    // Cleared so that a later call from the destructor, after a subclass released the entry early,
    // deletes nothing twice.
    m_TreeEntry = 0;
    m_Tree = nullptr;
}
