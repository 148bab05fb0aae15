#pragma once

#include "ITreeSink.h"

#include <QAbstractItemModel>

#include <string>
#include <unordered_map>
#include <vector>

// The object tree's entries as a lazy item model: entries are added without
// telling the view one by one; the view learns of new entries in one batch
// per parent when the model is flushed (at the end of a bulk insertion, after
// an expansion, or when the event loop runs).
class CObjectTreeModel : public QAbstractItemModel, public ITreeSink {
    Q_OBJECT
public:
    explicit CObjectTreeModel(QObject* parent = nullptr);
    ~CObjectTreeModel() override;

    // ITreeSink
    TreeEntry AddTreeEntry(TreeEntry parent, const std::string& text, int image) override;
    void SetEntryData(TreeEntry entry, CDisplayItem* item) override;
    CDisplayItem* GetEntryData(TreeEntry entry) const override;
    void DeleteEntry(TreeEntry entry) override;
    TreeEntry GetRootEntry() const override { return m_RootEntry; }
    void SetRedraw(bool on) override;
    void SetEntryText(TreeEntry entry, const std::string& text) override;

    // Tells the view about every entry added since the last flush.
    void Flush() override;

    bool Exists(TreeEntry entry) const;
    std::string GetText(TreeEntry entry) const override;
    int GetImage(TreeEntry entry) const;
    int GetChildCount(TreeEntry entry) const override;
    TreeEntry GetChild(TreeEntry entry, int i) const override;
    TreeEntry GetParentEntry(TreeEntry entry) const;
    // First child of parent whose text starts with prefix; 0 when none.
    TreeEntry FindChild(TreeEntry parent, const std::string& prefix) const;
    std::size_t EntryCount() const { return m_Live.size(); }
    // The entry under the root of the tree that entry belongs to (entry
    // itself when it is one); 0 for the root, for none and for a gone one.
    TreeEntry GetTopEntry(TreeEntry entry) const;

    TreeEntry EntryFromIndex(const QModelIndex& index) const;
    QModelIndex IndexFromEntry(TreeEntry entry) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void entryAdded();

private:
    struct Node {
        // Handles are never reused: a handle kept after its entry went
        // finds nothing instead of a newer entry at the same address.
        TreeEntry id = 0;
        std::string text;
        int image = 0;
        CDisplayItem* data = nullptr;
        Node* parent = nullptr;
        std::vector<Node*> children;
        int row = 0;
        int shown = 0;        // children the view knows of
        bool exposed = false; // the view knows of this node
        bool dirty = false;   // has children the view does not know of
    };
    Node* Get(TreeEntry entry) const;
    void Expose(Node* node);
    void FreeSubtree(Node* node);
    void ScheduleFlush();

    Node m_Invisible; // parent of the top-level entries
    TreeEntry m_RootEntry = 0;
    TreeEntry m_NextId = 1;
    std::unordered_map<TreeEntry, Node*> m_Live;
    std::vector<TreeEntry> m_Dirty; // 0 stands for the invisible parent
    int m_RedrawOff = 0;
    bool m_FlushScheduled = false;
};
