#pragma once

#include "ITreeSink.h"

#include <QDockWidget>

#include <functional>

class CCommandStack;
class CDisplayItem;
class CDocument;
class CObjectTreeModel;
class IFrameHost;
class QMenu;
class QTreeView;

// The object tree bar: every loaded object under "All Objects". A double
// click shows the selected entry's data (edits go through the history of
// the entry's document), an expansion lets the entry's object fill its
// branch, a click goes to the entry under the mouse, and the context menu
// offers the show/hide switches; the views redraw at once.
class CObjectTree : public QDockWidget {
    Q_OBJECT
public:
    explicit CObjectTree(IFrameHost& host, QWidget* parent = nullptr);

    CObjectTreeModel* Model() const { return m_Model; }
    QTreeView* TreeView() const { return m_TrackTree; }

    // The data object of the selected entry, or null.
    CDisplayItem* SelectedItem() const;
    TreeEntry SelectedEntry() const;
    void SelectEntry(TreeEntry entry);

    // Tells which document an entry's object belongs to, so that edits go
    // through its history and its views redraw.
    using DocumentResolver = std::function<CDocument*(TreeEntry)>;
    void SetDocumentResolver(DocumentResolver resolver) { m_DocumentOf = std::move(resolver); }
    CDocument* DocumentOf(TreeEntry entry) const { return m_DocumentOf ? m_DocumentOf(entry) : nullptr; }

    // Event routing, as the tree control's notifications reach the bar.
    void OnDoubleClick();
    // A click on entry (the one under the mouse).
    void OnClick(TreeEntry entry);
    // A click on the selected entry.
    void OnClick() { OnClick(SelectedEntry()); }
    void OnItemExpanding(TreeEntry entry);
    // The context menu for the selected entry: which one (1, 2 or 3) and the
    // menu itself.
    int ContextMenuIndex() const;
    QMenu* BuildContextMenu();
    // The menu's commands on the selected entry.
    void OnTreeCommand(int id);

signals:
    // An edit made from the tree went through doc's history: its window
    // comes to the front.
    void DocumentEdited(CDocument* doc);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Every view of the entry's document draws again; of every document
    // when the entry has none.
    void RedrawFor(TreeEntry entry);
    // A double click on item's entry: a point opens the point editor and an
    // object info block the block editor, the change going through stack
    // as one step ("Edit Point", "Edit Block"; without a document it is made
    // at once); any other object shows its text in a box.
    static void ShowData(CDisplayItem& item, CCommandStack* stack);

    IFrameHost& m_Host;
    QTreeView* m_TrackTree;
    CObjectTreeModel* m_Model;
    DocumentResolver m_DocumentOf;
};
