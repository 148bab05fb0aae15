/*
 * Stores the tree as a map from handles to nodes, each node holding its text, image, attached
 * item, parent handle and ordered child handles. Handles count up from 1 and are never reused, so
 * 0 always means no entry, and lookups of it or of deleted entries fail quietly with empty
 * defaults. Items fill their branches only through Expand, which Print calls on each entry before
 * listing its children.
 */
#include "CMemoryTree.h"

#include "CDisplayItem.h"

#include <algorithm>

// The root is added with parent 0, which Find rejects, so the root has no parent.
CMemoryTree::CMemoryTree() { m_Root = AddTreeEntry(0, "All Objects", 0); }

CMemoryTree::~CMemoryTree() = default;

CMemoryTree::Node* CMemoryTree::Find(TreeEntry entry)
{
    auto it = m_Nodes.find(entry);
    return it == m_Nodes.end() ? nullptr : &it->second;
}

const CMemoryTree::Node* CMemoryTree::Find(TreeEntry entry) const
{
    auto it = m_Nodes.find(entry);
    return it == m_Nodes.end() ? nullptr : &it->second;
}

TreeEntry CMemoryTree::AddTreeEntry(TreeEntry parent, const std::string& text, int image)
{
    TreeEntry handle = m_Next++;
    Node node;
    node.text = text;
    node.image = image;
    // An unknown parent leaves the new entry detached: it exists, but no node lists it as a child.
    if (Node* p = Find(parent)) {
        node.parent = parent;
        p->children.push_back(handle);
    }
    m_Nodes.emplace(handle, std::move(node));
    return handle;
}

void CMemoryTree::SetEntryData(TreeEntry entry, CDisplayItem* item)
{
    if (Node* n = Find(entry))
        n->data = item;
}

CDisplayItem* CMemoryTree::GetEntryData(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? n->data : nullptr;
}

void CMemoryTree::Erase(TreeEntry entry)
{
    Node* n = Find(entry);
    if (!n)
        return;
    std::vector<TreeEntry> children;
    // The child list is moved out first, so the recursion runs over a local vector.
    children.swap(n->children);
    for (TreeEntry c : children)
        Erase(c);
    m_Nodes.erase(entry);
}

void CMemoryTree::DeleteEntry(TreeEntry entry)
{
    Node* n = Find(entry);
    if (!n)
        return;
    // The parent drops the handle before the subtree goes, so no parent keeps a stale child.
    if (Node* p = Find(n->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), entry), c.end());
    }
    Erase(entry);
}

TreeEntry CMemoryTree::GetRootEntry() const { return m_Root; }

bool CMemoryTree::Exists(TreeEntry entry) const { return Find(entry) != nullptr; }

std::string CMemoryTree::GetText(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? n->text : std::string();
}

int CMemoryTree::GetImage(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? n->image : -1;
}

std::vector<TreeEntry> CMemoryTree::GetChildren(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? n->children : std::vector<TreeEntry>();
}

TreeEntry CMemoryTree::GetParent(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? n->parent : 0;
}

void CMemoryTree::Expand(TreeEntry entry)
{
    CDisplayItem* item = GetEntryData(entry);
    // Type code 0 and big files (kBfp) are never asked to fill a branch.
    if (item && !item->IsType(0) && !item->IsType(CDisplayItem::kBfp))
        item->ExpandSubTree(*this, entry);
}

void CMemoryTree::Print(std::ostream& out, TreeEntry entry, int depth)
{
    // Iterative: chains of model blocks can nest tens of thousands deep.
    std::vector<std::pair<TreeEntry, int>> stack{{entry, depth}};
    while (!stack.empty()) {
        auto [e, d] = stack.back();
        stack.pop_back();
        if (!Exists(e))
            continue;
        Expand(e);
        out << std::string(static_cast<std::size_t>(d) * 2, ' ') << GetText(e) << '\n';
        std::vector<TreeEntry> children = GetChildren(e);
        // Children are pushed last-first so that the first child pops next, keeping tree order:
        // for a root with children A and B, the root prints at depth, then A and A's branch, then
        // B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, d + 1);
    }
}

void CMemoryTree::SetEntryText(TreeEntry entry, const std::string& text)
{
    if (Node* n = Find(entry))
        n->text = text;
}

int CMemoryTree::GetChildCount(TreeEntry entry) const
{
    const Node* n = Find(entry);
    return n ? static_cast<int>(n->children.size()) : 0;
}

TreeEntry CMemoryTree::GetChild(TreeEntry entry, int i) const
{
    const Node* n = Find(entry);
    if (!n || i < 0 || i >= static_cast<int>(n->children.size()))
        return 0;
    return n->children[static_cast<std::size_t>(i)];
}
