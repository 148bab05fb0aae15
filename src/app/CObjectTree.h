#pragma once

#include "ITreeSink.h"

#include <QDockWidget>

class CDisplayItem;
class CObjectTreeModel;
class QMenu;
class QTreeView;

// The object tree bar: every loaded object under "All Objects". A double
// click shows the selected entry's data, an expansion lets the entry's object
// fill its branch, a click goes to the entry selected at the moment of the
// click, and the context menu offers the show/hide switches.
class CObjectTree : public QDockWidget {
    Q_OBJECT
public:
    explicit CObjectTree(QWidget* parent = nullptr);

    CObjectTreeModel* Model() const { return m_Model; }
    QTreeView* TreeView() const { return m_TrackTree; }

    // The data object of the selected entry, or null.
    CDisplayItem* SelectedItem() const;
    TreeEntry SelectedEntry() const;
    void SelectEntry(TreeEntry entry);

    // Event routing, as the tree control's notifications reach the bar.
    void OnDoubleClick();
    void OnClick();
    void OnItemExpanding(TreeEntry entry);
    // The context menu for the selected entry: which one (1, 2 or 3) and the
    // menu itself.
    int ContextMenuIndex() const;
    QMenu* BuildContextMenu();
    // The menu's commands on the selected entry.
    void OnTreeCommand(int id);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTreeView* m_TrackTree;
    CObjectTreeModel* m_Model;
};
