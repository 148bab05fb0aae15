/*
 * Keeps the tree's entries as heap Nodes under an invisible parent, reached through integer
 * handles in m_Live that come from a counter. AddTreeEntry only appends: when the parent is
 * exposed it marks it dirty and queues its handle once, and Flush later reports the parent's
 * unseen children in one beginInsertRows call, marking their whole subtrees exposed. A node's
 * shown count is what the view knows, and index and rowCount reveal nothing past it. SetRedraw
 * calls nest, and the flush waits until the last one turns redraw back on.
 */
#include "CObjectTreeModel.h"
#include "CTextDecoding.h"

#include "CIconFactory.h"

#include <QIcon>
#include <QTimer>

CObjectTreeModel::CObjectTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // The invisible parent counts as exposed, so adding top-level entries queues it like any other
    // parent.
    m_Invisible.exposed = true;
    m_RootEntry = AddTreeEntry(0, "All Objects", 0);
    Flush();
}

CObjectTreeModel::~CObjectTreeModel()
{
    // The top-level list is emptied before the nodes are freed, so no pointer to a freed node is
    // left in it.
    std::vector<Node*> top = m_Invisible.children;
    m_Invisible.children.clear();
    for (Node* n : top)
        FreeSubtree(n);
}

CObjectTreeModel::Node* CObjectTreeModel::Get(TreeEntry entry) const
{
    auto it = m_Live.find(entry);
    return it == m_Live.end() ? nullptr : it->second;
}

bool CObjectTreeModel::Exists(TreeEntry entry) const { return Get(entry) != nullptr; }

TreeEntry CObjectTreeModel::AddTreeEntry(TreeEntry parent, const std::string& text, int image)
{
    // Parent 0 means the top level; an unknown handle adds nothing and gives 0.
    Node* p = parent ? Get(parent) : &m_Invisible;
    if (!p)
        return 0;
    Node* n = new Node;
    n->id = m_NextId++;
    n->text = text;
    n->image = image;
    n->parent = p;
    n->row = static_cast<int>(p->children.size());
    p->children.push_back(n);
    m_Live.emplace(n->id, n);
    // The dirty flag keeps a parent from being queued twice. Adding three children to an exposed
    // root queues it on the first add only, and Flush then inserts all three rows at once. An
    // unexposed parent is not queued: its children appear when it is exposed.
    if (p->exposed && !p->dirty) {
        p->dirty = true;
        m_Dirty.push_back(p->id);
        ScheduleFlush();
    }
    return n->id;
}

void CObjectTreeModel::ScheduleFlush()
{
    // No second timer while one is pending, and none while redraw is off, since SetRedraw(true)
    // flushes then.
    if (m_FlushScheduled || m_RedrawOff > 0)
        return;
    m_FlushScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_FlushScheduled = false;
        // Redraw may have been turned off after the timer was started, so it is checked again.
        if (m_RedrawOff == 0)
            Flush();
    });
}

void CObjectTreeModel::SetEntryData(TreeEntry entry, CDisplayItem* item)
{
    if (Node* n = Get(entry))
        n->data = item;
}

CDisplayItem* CObjectTreeModel::GetEntryData(TreeEntry entry) const
{
    Node* n = Get(entry);
    return n ? n->data : nullptr;
}

void CObjectTreeModel::SetRedraw(bool on)
{
    // Two SetRedraw(false) calls need two SetRedraw(true) calls before the flush; the count never
    // goes below 0, and an extra true call still flushes.
    if (!on) {
        ++m_RedrawOff;
        return;
    }
    if (m_RedrawOff > 0)
        --m_RedrawOff;
    if (m_RedrawOff == 0)
        Flush();
}

void CObjectTreeModel::Expose(Node* node)
{
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->exposed = true;
        // Every child is counted in shown, so the node is not dirty; a queued handle for it is
        // skipped by Flush.
        n->dirty = false;
        n->shown = static_cast<int>(n->children.size());
        for (Node* c : n->children)
            stack.push_back(c);
    }
}

void CObjectTreeModel::Flush()
{
    std::vector<TreeEntry> dirty;
    // The queue is taken whole and m_Dirty left empty.
    dirty.swap(m_Dirty);
    bool added = false;
    for (TreeEntry id : dirty) {
        Node* p = id == 0 ? &m_Invisible : Get(id);
        if (!p)
            continue;
        // A parent already exposed along with an ancestor in this flush is no longer dirty and is
        // skipped.
        if (!p->dirty || !p->exposed)
            continue;
        p->dirty = false;
        // With 2 children shown and 5 held, rows 2 to 4 are inserted and shown becomes 5;
        // deletions after queuing can leave last below first.
        int first = p->shown, last = static_cast<int>(p->children.size()) - 1;
        if (last < first)
            continue;
        QModelIndex parentIndex = p == &m_Invisible ? QModelIndex() : createIndex(p->row, 0, p);
        beginInsertRows(parentIndex, first, last);
        p->shown = last + 1;
        for (int i = first; i <= last; ++i)
            Expose(p->children[i]);
        endInsertRows();
        added = true;
    }
    if (added)
        emit entryAdded();
}

void CObjectTreeModel::FreeSubtree(Node* node)
{
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->children)
            stack.push_back(c);
        // Removing the handle from m_Live makes later lookups with it find nothing.
        m_Live.erase(n->id);
        delete n;
    }
}

void CObjectTreeModel::DeleteEntry(TreeEntry entry)
{
    Node* n = Get(entry);
    if (!n)
        return;
    Node* p = n->parent;
    const int row = n->row;
    // The view knows the row only if the parent is exposed and the row is below shown; removing an
    // unseen row needs no notice.
    const bool known = p->exposed && row < p->shown;
    if (known)
        beginRemoveRows(p == &m_Invisible ? QModelIndex() : createIndex(p->row, 0, p), row, row);
    p->children.erase(p->children.begin() + row);
    // Rows are kept in each node and used to build indexes, so later siblings are renumbered.
    for (std::size_t i = static_cast<std::size_t>(row); i < p->children.size(); ++i)
        p->children[i]->row = static_cast<int>(i);
    if (known)
        --p->shown;
    // After the root is deleted GetRootEntry gives 0.
    if (entry == m_RootEntry)
        m_RootEntry = 0;
    FreeSubtree(n);
    if (known)
        endRemoveRows();
}

std::string CObjectTreeModel::GetText(TreeEntry entry) const
{
    Node* n = Get(entry);
    return n ? n->text : std::string();
}

int CObjectTreeModel::GetImage(TreeEntry entry) const
{
    Node* n = Get(entry);
    // -1 for a handle that is gone.
    return n ? n->image : -1;
}

int CObjectTreeModel::GetChildCount(TreeEntry entry) const
{
    // Handle 0 stands for the invisible parent, so children of 0 are the top-level entries.
    const Node* n = entry ? Get(entry) : &m_Invisible;
    return n ? static_cast<int>(n->children.size()) : 0;
}

TreeEntry CObjectTreeModel::GetChild(TreeEntry entry, int i) const
{
    const Node* n = entry ? Get(entry) : &m_Invisible;
    if (!n || i < 0 || i >= static_cast<int>(n->children.size()))
        return 0;
    return n->children[static_cast<std::size_t>(i)]->id;
}

TreeEntry CObjectTreeModel::GetParentEntry(TreeEntry entry) const
{
    Node* n = Get(entry);
    // Top-level entries report 0 as their parent.
    if (!n || n->parent == &m_Invisible)
        return 0;
    return n->parent->id;
}

TreeEntry CObjectTreeModel::FindChild(TreeEntry parent, const std::string& prefix) const
{
    const Node* n = parent ? Get(parent) : &m_Invisible;
    if (!n)
        return 0;
    for (const Node* c : n->children)
        if (c->text.compare(0, prefix.size(), prefix) == 0)
            return c->id;
    return 0;
}

TreeEntry CObjectTreeModel::EntryFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    // Every index this model makes holds its Node as the internal pointer.
    return static_cast<const Node*>(index.internalPointer())->id;
}

QModelIndex CObjectTreeModel::IndexFromEntry(TreeEntry entry) const
{
    Node* n = Get(entry);
    // An entry the view has not been told about gets an invalid index.
    if (!n || !n->exposed)
        return QModelIndex();
    return createIndex(n->row, 0, n);
}

QModelIndex CObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const Node* p = parent.isValid() ? static_cast<const Node*>(parent.internalPointer()) : &m_Invisible;
    // Rows past shown are hidden from the view even when the node holds them.
    if (row >= p->shown)
        return QModelIndex();
    return createIndex(row, 0, p->children[row]);
}

QModelIndex CObjectTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const Node* n = static_cast<const Node*>(child.internalPointer());
    const Node* p = n->parent;
    if (!p || p == &m_Invisible)
        return QModelIndex();
    return createIndex(p->row, 0, const_cast<Node*>(p));
}

int CObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node* p = parent.isValid() ? static_cast<const Node*>(parent.internalPointer()) : &m_Invisible;
    return p->shown;
}

int CObjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CObjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* n = static_cast<const Node*>(index.internalPointer());
    if (role == Qt::DisplayRole)
        return CTextDecoding::FromBytes(n->text);
    if (role == Qt::DecorationRole)
        return CIconFactory::TreeIcon(n->image);
    return QVariant();
}

void CObjectTreeModel::SetEntryText(TreeEntry entry, const std::string& text)
{
    Node* n = Get(entry);
    if (!n || n->text == text)
        return;
    n->text = text;
    // Only a row the view already knows gets a dataChanged notice.
    if (n->exposed && n->parent && n->row < n->parent->shown) {
        const QModelIndex at = createIndex(n->row, 0, n);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

TreeEntry CObjectTreeModel::GetTopEntry(TreeEntry entry) const
{
    const Node* n = Get(entry);
    if (!n)
        return 0;
    // Climbs until the node is a child of the root. From a grandchild B under A under the root,
    // the loop stops at A, because A's parent's parent is the invisible node.
    while (n->parent && n->parent != &m_Invisible && n->parent->parent != &m_Invisible)
        n = n->parent;
    // The root ("All Objects") is the one entry at the top level.
    if (n->parent == &m_Invisible)
        return 0;
    return n->id;
}
