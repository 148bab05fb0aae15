#pragma once

#include "ITreeSink.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

// An object tree held in memory: the command-line tool prints it and the
// tests inspect it.
class CMemoryTree : public ITreeSink {
public:
    CMemoryTree();
    ~CMemoryTree() override;

    TreeEntry AddTreeEntry(TreeEntry parent, const std::string& text, int image) override;
    void SetEntryData(TreeEntry entry, CDisplayItem* item) override;
    CDisplayItem* GetEntryData(TreeEntry entry) const override;
    void DeleteEntry(TreeEntry entry) override;
    TreeEntry GetRootEntry() const override;
    void SetEntryText(TreeEntry entry, const std::string& text) override;
    int GetChildCount(TreeEntry entry) const override;
    TreeEntry GetChild(TreeEntry entry, int i) const override;

    bool Exists(TreeEntry entry) const;
    std::string GetText(TreeEntry entry) const override;
    int GetImage(TreeEntry entry) const;
    std::vector<TreeEntry> GetChildren(TreeEntry entry) const;
    TreeEntry GetParent(TreeEntry entry) const;
    std::size_t Size() const { return m_Nodes.size(); }

    // Asks the entry's object to fill its branch, as the tree does before
    // an entry expands (never for big files, type code 7).
    void Expand(TreeEntry entry);
    // Writes the branch of entry, expanding every entry first, one line per
    // entry with two blanks of indentation per level; entry itself at depth.
    void Print(std::ostream& out, TreeEntry entry, int depth = 0);

private:
    struct Node {
        std::string text;
        int image = 0;
        CDisplayItem* data = nullptr;
        TreeEntry parent = 0;
        std::vector<TreeEntry> children;
    };
    Node* Find(TreeEntry entry);
    const Node* Find(TreeEntry entry) const;
    void Erase(TreeEntry entry);

    std::unordered_map<TreeEntry, Node> m_Nodes;
    TreeEntry m_Root;
    TreeEntry m_Next = 1;
};
