/*
 * Builds the object tree dock bar: a QTreeView over a CObjectTreeModel, whose clicks, double
 * clicks, expansions and context menu requests become actions on the entry's CDisplayItem. Most
 * actions end in RedrawFor, which bumps the render generation and updates the views of the entry's
 * document, or of every open document when the resolver gives none. A double-click edit goes
 * through the document's command stack when a document is found; a listener on that stack tells
 * whether a step was done, and only then is DocumentEdited emitted. Without a document the
 * editor's values are written to the item directly.
 */
#include "CObjectTree.h"

#include "CCommandIds.h"
#include "CBfpKeep.h"
#include "CDisplayItem.h"
#include "CEditCommands.h"
#include "CEditorPrompts.h"
#include "CM3dInfo.h"
#include "CWallItem.h"
#include "CVertex.h"
#include "CCommandStack.h"
#include "CDocument.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CMenuText.h"
#include "CObjectTreeModel.h"
#include "CRenderGeneration.h"
#include "IFrameHost.h"
#include "IDocumentLink.h"
#include "IPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTreeView>

CObjectTree::CObjectTree(IFrameHost& host, QWidget* parent) : QDockWidget("Object Tree", parent), m_Host(host)
{
    setObjectName("ObjectTree");
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);

    // Fallbacks when the host has no settings store; they give a 90 by 100 area, so the tree
    // starts 82 by 88 at (14, 14).
    int left = 10, right = 100, top = 10, bottom = 110;
    if (QSettings* store = m_Host.SettingsStore()) {
        QSettings& s = *store;
        left = s.value("Preferences/TreeLeft", 10).toInt();
        right = s.value("Preferences/TreeRight", 100).toInt();
        top = s.value("Preferences/TreeTop", 10).toInt();
        bottom = s.value("Preferences/TreeBottom", 110).toInt();
    }

    m_Model = new CObjectTreeModel(this);
    m_TrackTree = new QTreeView(this);
    m_TrackTree->setObjectName("TrackTree");
    m_TrackTree->setHeaderHidden(true);
    m_TrackTree->setUniformRowHeights(true);
    m_TrackTree->setModel(m_Model);
    m_TrackTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_TrackTree->setExpandsOnDoubleClick(true);
    m_TrackTree->setDragEnabled(false);
    m_TrackTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // First placement until the bar has its size.
    m_TrackTree->resize(right - left - 8, bottom - top - 12);
    m_TrackTree->move(left + 4, top + 4);
    setWidget(m_TrackTree);
    resize(150, 300);
    // The model's constructor already flushed the root, so it is exposed and IndexFromEntry gives
    // a valid index here.
    m_TrackTree->expand(m_Model->IndexFromEntry(m_Model->GetRootEntry()));

    // Mouse presses arrive at the viewport, not at the tree view itself, so the filter is
    // installed there.
    m_TrackTree->viewport()->installEventFilter(this);
    connect(m_TrackTree, &QTreeView::doubleClicked, this, [this](const QModelIndex&) { OnDoubleClick(); });
    // Both expanding and collapsing let the item fill its branch; OnItemExpanding makes no
    // difference between them.
    connect(m_TrackTree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { OnItemExpanding(m_Model->EntryFromIndex(index)); });
    connect(m_TrackTree, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { OnItemExpanding(m_Model->EntryFromIndex(index)); });
    connect(m_TrackTree, &QTreeView::customContextMenuRequested, this, [this](const QPoint&) {
        QMenu* menu = BuildContextMenu();
        menu->exec(QCursor::pos());
        // Each request builds a new menu parented to the bar; deleteLater frees it once control is
        // back in the event loop, so menus do not pile up under the bar.
        menu->deleteLater();
    });
    // New entries under the root show at once, as the root stays expanded.
    connect(m_Model, &CObjectTreeModel::entryAdded, this,
            [this] { m_TrackTree->expand(m_Model->IndexFromEntry(m_Model->GetRootEntry())); });
}

// With no current index EntryFromIndex gives 0, so callers must treat 0 as no selection.
TreeEntry CObjectTree::SelectedEntry() const { return m_Model->EntryFromIndex(m_TrackTree->currentIndex()); }

CDisplayItem* CObjectTree::SelectedItem() const
{
    TreeEntry e = SelectedEntry();
    return e ? m_Model->GetEntryData(e) : nullptr;
}

void CObjectTree::SelectEntry(TreeEntry entry)
{
    // Entries added since the last flush are not exposed yet and would give an invalid index;
    // flushing first lets a just-added entry be selected.
    m_Model->Flush();
    QModelIndex index = m_Model->IndexFromEntry(entry);
    if (index.isValid())
        m_TrackTree->setCurrentIndex(index);
}

void CObjectTree::RedrawFor(TreeEntry entry)
{
    CRenderGeneration::Bump();
    // The entry's own document is enough; only when the resolver finds none does every open
    // document update.
    if (CDocument* doc = DocumentOf(entry)) {
        doc->UpdateAllViews();
        return;
    }
    for (CDocument* doc : m_Host.OpenDocuments())
        doc->UpdateAllViews();
}

void CObjectTree::OnDoubleClick()
{
    const TreeEntry entry = SelectedEntry();
    CDisplayItem* item = entry ? m_Model->GetEntryData(entry) : nullptr;
    if (!item)
        return;
    // Points and object info blocks are changed through their document's
    // history, like every other edit.
    CDocument* doc = DocumentOf(entry);
    // An info block the resolver does not know finds its document through its model; the
    // dynamic_cast gives null when that is not a CDocument.
    if (!doc && item->GetType() == CDisplayItem::kM3dInfo) {
        CM3d* model = static_cast<CM3dInfo*>(item)->m_Model;
        doc = model ? dynamic_cast<CDocument*>(model->m_Document) : nullptr;
    }
    if (!doc) {
        ShowData(*item, nullptr);
        RedrawFor(entry);
        return;
    }
    bool edited = false;
    // Only a Done event marks the edit; the flag is a local captured by reference, so the listener
    // must be removed before this function returns.
    const int listener = doc->Commands().AddListener([&edited](CCommandStack::Event event, const CCommand*) {
        edited = edited || event == CCommandStack::Event::Done;
    });
    ShowData(*item, &doc->Commands());
    doc->Commands().RemoveListener(listener);
    // The document just edited comes to the front: its window shows the
    // change, and Undo, Save and the title are about it.
    if (edited)
        emit DocumentEdited(doc);
    // The views redraw even when the editor was cancelled.
    RedrawFor(entry);
}

void CObjectTree::ShowData(CDisplayItem& item, CCommandStack* stack)
{
    IPrompts& prompts = CEditorPrompts::Get();
    if (item.IsType(CDisplayItem::kVertex)) {
        CVertex& point = static_cast<CVertex&>(item);
        // The editor works on copies, so a cancelled dialog leaves the point untouched.
        double x = point.m_X, y = point.m_Y, z = point.m_Z;
        if (!prompts.EditPoint(point, x, y, z))
            return;
        if (stack) {
            // With a stack the move is a command and can be undone; without one the values are
            // written straight into the point.
            stack->Do(CEditCommands::MovePoint(&point, x, y, z));
        } else {
            point.m_X = x;
            point.m_Y = y;
            point.m_Z = z;
        }
    } else if (item.IsType(CDisplayItem::kM3dInfo)) {
        CM3dInfo& block = static_cast<CM3dInfo&>(item);
        double x = block.GetX(), y = block.GetY(), z = block.GetZ();
        // Without a stack the block is placed at once when the editor is accepted and no step is
        // recorded.
        if (!stack) {
            if (prompts.EditBlock(block, x, y, z))
                block.PlaceAt(x, y, z);
            return;
        }
        // A "Make View Center" the editor hands to the stack while it is
        // open becomes part of the step.
        CCommandStack::GroupScope group(*stack, "Edit Block");
        // The group is opened before the editor runs and closes when this function returns,
        // whether or not the editor is accepted.
        if (prompts.EditBlock(block, x, y, z))
            stack->Do(CEditCommands::PlaceBlock(&block, x, y, z));
    } else {
        prompts.Message(item.ShowData());
    }
}

void CObjectTree::OnClick(TreeEntry entry)
{
    // A click on empty space gives an invalid index and entry 0, which stops here.
    CDisplayItem* item = entry ? m_Model->GetEntryData(entry) : nullptr;
    if (!item)
        return;
    item->OnClick();
    RedrawFor(entry);
}

void CObjectTree::OnItemExpanding(TreeEntry entry)
{
    CDisplayItem* item = m_Model->GetEntryData(entry);
    // Items of type 0 and kBfp fill no branch here.
    if (!item || item->GetType() == 0 || item->GetType() == CDisplayItem::kBfp)
        return;
    item->ExpandSubTree(*m_Model, entry);
    // Flushing now shows the new children with the expansion instead of on the event loop's next
    // turn.
    m_Model->Flush();
}

bool CObjectTree::eventFilter(QObject* watched, QEvent* event)
{
    // Only left presses call OnClick; the base result is returned, so the press still reaches the
    // view for selection.
    if (watched == m_TrackTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton)
            OnClick(m_Model->EntryFromIndex(m_TrackTree->indexAt(me->position().toPoint())));
    }
    return QDockWidget::eventFilter(watched, event);
}

int CObjectTree::ContextMenuIndex() const
{
    // Gives 2 for a kBfpKeep item, 3 for a kWallItem item and 1 for anything else, including no
    // selection; BuildContextMenu switches on these values.
    CDisplayItem* item = SelectedItem();
    if (item && item->GetType() == CDisplayItem::kBfpKeep)
        return 2;
    if (item && item->GetType() == CDisplayItem::kWallItem)
        return 3;
    return 1;
}

QMenu* CObjectTree::BuildContextMenu()
{
    auto* menu = new QMenu("Launch", this);
    auto add = [this, menu](int id, const char* text) {
        // Literal doubles each '&', so "Road & Car AI" shows its ampersand instead of marking a
        // key letter; each action keeps its id and calls OnTreeCommand with it.
        QAction* a = menu->addAction(CMenuText::Literal(QString::fromUtf8(text)));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnTreeCommand(id); });
    };
    switch (ContextMenuIndex()) {
    case 2:
        add(ID_TREE_SHOW_PHYSICAL, "Show/Hide Track Physical Structure");
        add(ID_TREE_SHOW_AI, "Show/Hide Road & Car AI");
        add(ID_TREE_SHOW_CAMERAS, "Show Track Cameras");
        add(ID_TREE_SHOW_PITLANE, "Show PitLane Data");
        add(ID_TREE_SHOW_BOUNDARIES, "Show/Hide Track Boundaries");
        break;
    case 3:
        add(ID_SHOW_HIDE, "Show/Hide");
        add(ID_WALL_ITEM_ADD, "Add...");
        add(ID_WALL_ITEM_REMOVE, "Remove...");
        break;
    default:
        add(ID_SHOW_HIDE, "Show/Hide");
        break;
    }
    return menu;
}

void CObjectTree::OnTreeCommand(int id)
{
    const TreeEntry entry = SelectedEntry();
    CDisplayItem* item = SelectedItem();
    if (!item)
        return;
    // Show/Hide applies to an item of any type.
    if (id == ID_SHOW_HIDE) {
        item->m_Visible = !item->m_Visible;
        RedrawFor(entry);
        return;
    }
    if (item->GetType() == CDisplayItem::kBfpKeep) {
        CBfpKeep* keep = static_cast<CBfpKeep*>(item);
        bool* flag = nullptr;
        switch (id) {
        case ID_TREE_SHOW_PHYSICAL:
            flag = &keep->m_ShowHeightMap;
            break;
        case ID_TREE_SHOW_AI:
            flag = &keep->m_ShowAI;
            break;
        case ID_TREE_SHOW_CAMERAS:
            flag = &keep->m_ShowCameras;
            break;
        case ID_TREE_SHOW_PITLANE:
            flag = &keep->m_ShowPodiumCamera;
            break;
        case ID_TREE_SHOW_BOUNDARIES:
            flag = &keep->m_ShowWalls;
            break;
        default:
            break;
        }
        // An id not listed for this type toggles nothing, but the views still redraw.
        if (flag)
            *flag = !*flag;
        RedrawFor(entry);
        return;
    }
    if (item->GetType() == CDisplayItem::kWallItem) {
        CWallItem* wallItem = static_cast<CWallItem*>(item);
        // Adding and removing wall items only shows the text the item returns; no redraw follows
        // here.
        if (id == ID_WALL_ITEM_ADD)
            CEditorPrompts::Get().Message(wallItem->Add());
        else if (id == ID_WALL_ITEM_REMOVE)
            CEditorPrompts::Get().Message(wallItem->Remove());
    }
}
