/*
 * Builds the frame's actions, three menu sets and three toolbars, and switches the menu bar
 * between the sets. Each command from CCommandTexts gets a QAction kept in m_Actions whose trigger
 * calls OnCommand; menus and toolbars hold these same objects, so one enabled state serves every
 * place the command appears. BuildMenus makes a list of popups for each of the menu ids 128, 129
 * and 130, and UpdateMenu puts the list matching the active document on the bar. The recent-file
 * entries and the numbered window list are rebuilt in place, the first before a marker action, the
 * second at the end of the Window menu.
 */
#include "CMainFrame.h"

#include "CCommandIds.h"
#include "CCommandTexts.h"
#include "CDocument.h"
#include "CIconFactory.h"
#include "CMenuText.h"
#include "IFrameHost.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The main window's actions, menus and toolbars.

QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& prompt)
{
    auto* a = new QAction(text, this);
    // The id also rides in the action's data.
    a->setData(id);
    // The status prompt and the tooltip name the command: its prompt when
    // it has one, else its menu text without the key marks.
    const QStringList parts = prompt.split('\n');
    const QString name = CCommandTexts::CommandName(text, prompt);
    a->setStatusTip(prompt.isEmpty() ? name : parts.value(0));
    a->setToolTip(parts.size() > 1 && !parts.value(1).isEmpty() ? parts.value(1) : name);
    QIcon icon = CIconFactory::CommandIcon(id);
    if (!icon.isNull())
        a->setIcon(icon);
    // An action without menu text takes the command name, or the bare id number when even that is
    // empty, so no action is blank.
    if (text.isEmpty())
        a->setText(name.isEmpty() ? QString::number(id) : name);
    // Icons show on the toolbars only.
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // A later action with the same id replaces the earlier one in the lookup.
    m_Actions.insert(id, a);
    // Added to the frame so its shortcut works even while no shown menu holds it, as set 128 holds
    // no Undo.
    addAction(a);
    return a;
}

void CMainFrame::BuildActions()
{
    for (const CCommandTexts::ActionText& t : CCommandTexts::All())
        MakeAction(t.id, QString::fromUtf8(t.text), QString::fromUtf8(t.prompt));
    // m_Actions[id] on an id not made above would insert a null action, so every id here must come
    // from CCommandTexts.
    auto keys = [this](int id, std::initializer_list<QKeySequence> seq) {
        m_Actions[id]->setShortcuts(QList<QKeySequence>(seq));
    };
    keys(ID_FILE_NEW, {QKeySequence("Ctrl+N")});
    keys(ID_FILE_OPEN, {QKeySequence("Ctrl+O")});
    keys(ID_FILE_SAVE, {QKeySequence("Ctrl+S")});
    keys(ID_FILE_PRINT, {QKeySequence("Ctrl+P")});
    // The second key of each pair is an alternative that triggers the same action.
    keys(ID_EDIT_UNDO, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
    keys(ID_EDIT_REDO, {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    keys(ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")});
    keys(ID_EDIT_COPY, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
    keys(ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")});
    keys(ID_NEXT_PANE, {QKeySequence("F6")});
    keys(ID_PREV_PANE, {QKeySequence("Shift+F6")});
    // A bare F with no modifier key.
    keys(ID_FIT_TRACK, {QKeySequence("F")});
}

QMenu* CMainFrame::BuildFileMenu(int menuId)
{
    auto* m = new QMenu("&File", this);
    auto add = [this, m](int id) { m->addAction(m_Actions[id]); };
    add(ID_FILE_NEW);
    add(ID_FILE_OPEN);
    add(ID_OPEN_TRACK);
    // Set 128 is the set without a document: it drops save, close, the imports and exports that
    // need one, and printing.
    if (menuId != 128)
        add(ID_SAVE_TRACK);
    m->addSeparator();
    if (menuId != 128)
        add(ID_IMPORT_LAP);
    add(ID_EXPORT_PPM);
    add(ID_IMPORT_PPM);
    if (menuId != 128)
        add(ID_EXPORT_CC_DATA);
    m->addSeparator();
    add(ID_OPEN_CAR);
    add(ID_OPEN_KEEP_FILE);
    if (menuId != 128) {
        add(ID_FILE_CLOSE);
        add(ID_FILE_SAVE);
    }
    add(ID_FILE_SAVE_AS);
    m->addSeparator();
    if (menuId != 128) {
        add(ID_EXPORT_OBJ);
        add(ID_EXPORT_GLTF);
        add(ID_IMPORT_GLTF);
        m->addSeparator();
        add(ID_FILE_PRINT);
        add(ID_FILE_PRINT_PREVIEW);
    }
    add(ID_FILE_PRINT_SETUP);
    m->addSeparator();
    // A disabled "Recent File" placeholder; UpdateRecentFiles inserts entries before it and hides
    // it when there are any. Each set's File menu has its own marker.
    QAction* marker = m->addAction("Recent File");
    marker->setEnabled(false);
    m_RecentMarker.insert(m, marker);
    m->addSeparator();
    add(ID_APP_EXIT);
    return m;
}

void CMainFrame::BuildMenus()
{
    // Three full sets of popups, all holding the same shared actions.
    for (int menuId : {128, 129, 130}) {
        QList<QMenu*> menus;
        menus.append(BuildFileMenu(menuId));
        // The game folder and the settings are in reach before any document
        // is open: with none, the Edit menu holds only them.
        auto* edit = new QMenu("&Edit", this);
        if (menuId != 128) {
            edit->addAction(m_Actions[ID_EDIT_UNDO]);
            edit->addAction(m_Actions[ID_EDIT_REDO]);
            edit->addSeparator();
            edit->addAction(m_Actions[ID_EDIT_CUT]);
            edit->addAction(m_Actions[ID_EDIT_COPY]);
            edit->addAction(m_Actions[ID_EDIT_PASTE]);
            edit->addSeparator();
        }
        edit->addAction(m_Actions[ID_EDIT_ZELKA_LOCATION]);
        edit->addAction(m_Actions[ID_PROXIMITY_EDITING]);
        edit->addAction(m_Actions[ID_AUTOSAVE]);
        if (menuId != 128)
            edit->addAction(m_Actions[ID_ROTATION_BOX]);
        menus.append(edit);
        auto* view = new QMenu("&View", this);
        view->addAction(m_Actions[ID_VIEW_TOOLBAR]);
        view->addAction(m_Actions[ID_VIEW_STATUS_BAR]);
        if (menuId != 128) {
            view->addSeparator();
            view->addAction(m_Actions[ID_HIDE_ALL_SUBFILES]);
            view->addAction(m_Actions[ID_SHOW_ALL_SUBFILES]);
            view->addAction(m_Actions[ID_EDIT_LOOK_POINT]);
            view->addAction(m_Actions[ID_FIT_TRACK]);
            view->addSeparator();
            view->addAction(m_Actions[ID_2D_VIEW]);
            view->addAction(m_Actions[ID_SHOW_NUMBERS]);
            view->addAction(m_Actions[ID_SHOW_AS_WATERMARK]);
        }
        menus.append(view);
        // The Add/Remove and Window popups exist only in the sets for a document.
        if (menuId != 128) {
            auto* ai = new QMenu("Add/Remove", this);
            ai->addAction(m_Actions[ID_REMOVE_AI_SECTIONS]);
            ai->addAction(m_Actions[ID_ADD_AI_SECTIONS]);
            // Both kinds of track document hold AI lines.
            ai->addSeparator();
            QMenu* copy = ai->addMenu("Copy AI....");
            copy->addAction(m_Actions[ID_COPY_BEST_TO_OVERTAKING]);
            copy->addAction(m_Actions[ID_COPY_BEST_TO_PASSING]);
            menus.append(ai);
            auto* window = new QMenu("&Window", this);
            window->addAction(m_Actions[ID_WINDOW_NEW]);
            window->addAction(m_Actions[ID_WINDOW_CASCADE]);
            window->addAction(m_Actions[ID_WINDOW_TILE_HORZ]);
            window->addAction(m_Actions[ID_WINDOW_ARRANGE]);
            // Connected before the update below, so on opening the window list is rebuilt first
            // and the action states are refreshed after.
            connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
            menus.append(window);
        }
        auto* help = new QMenu("&Help", this);
        help->addAction(m_Actions[ID_APP_ABOUT]);
        help->addSeparator();
        help->addAction(m_Actions[ID_CREDITS]);
        menus.append(help);
        // Opening any popup refreshes every action's state first.
        for (QMenu* m : menus)
            connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        m_Menus.insert(menuId, menus);
    }
    // The recent entries need the markers BuildFileMenu has just made.
    UpdateRecentFiles();
}

void CMainFrame::BuildToolBars()
{
    auto bar = [this](const QString& name, std::initializer_list<int> ids, QSize size) {
        auto* tb = new QToolBar(name, this);
        tb->setObjectName(name);
        tb->setIconSize(size);
        tb->setAllowedAreas(Qt::AllToolBarAreas);
        for (int id : ids) {
            // Id 0 stands for a separator in the lists.
            if (id == 0)
                tb->addSeparator();
            else
                tb->addAction(m_Actions[id]);
        }
        // Each bar starts in a row of its own, so that every button shows
        // at the window's first size.
        if (m_MainBar)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, tb);
        return tb;
    };
    m_MainBar = bar("Main",
                    {ID_FILE_NEW,
                     ID_FILE_OPEN,
                     ID_FILE_SAVE,
                     ID_OPEN_TRACK,
                     ID_SAVE_TRACK,
                     0,
                     ID_EDIT_CUT,
                     ID_EDIT_COPY,
                     ID_EDIT_PASTE,
                     0,
                     ID_EDIT_UNDO,
                     ID_EDIT_REDO,
                     0,
                     ID_FILE_PRINT,
                     0,
                     ID_APP_ABOUT,
                     0,
                     ID_ZOOM_IN,
                     ID_ZOOM_OUT,
                     ID_ZOOM_RESET,
                     ID_FIT_TRACK,
                     0,
                     ID_FILL_POLYGONS,
                     0,
                     ID_SHOW_POINTS,
                     ID_SHOW_GRID,
                     0,
                     ID_DISTANCE_LEVEL1,
                     ID_DISTANCE_LEVEL2,
                     ID_DISTANCE_LEVEL3,
                     0,
                     ID_DAMAGE_LEVEL1,
                     ID_DAMAGE_LEVEL2,
                     ID_DAMAGE_LEVEL3,
                     ID_DAMAGE_LEVEL4},
                    QSize(16, 15));
    m_ViewBar = bar("View",
                    {ID_VIEW_SCENERY,
                     ID_VIEW_TRACK,
                     ID_VIEW_OBJECTS,
                     ID_VIEW_BARRIERS,
                     ID_VIEW_CONES,
                     0,
                     ID_VIEW_WALLS,
                     ID_VIEW_TREES,
                     0,
                     ID_VIEW_CAMERAS,
                     0,
                     ID_VIEW_HEIGHT_MAP,
                     ID_VIEW_TRACK_SIDES_AI,
                     0,
                     ID_VIEW_PITLANE,
                     ID_VIEW_RACING_LINE,
                     ID_VIEW_OVERTAKING_LINE,
                     ID_VIEW_BACKMARKER_LINE,
                     ID_VIEW_KEEP_WALLS,
                     ID_VIEW_PIT_STALLS},
                    QSize(17, 16));
    m_Bar2D =
        bar("2D", {ID_2D_TOOL_0, ID_2D_TOOL_1, ID_2D_TOOL_2, ID_2D_TOOL_3, ID_2D_TOOL_4, 0, ID_2D_TOOL_5, ID_2D_TOOL_6},
            QSize(17, 16));
}

QStringList CMainFrame::MenuTitles() const
{
    QStringList titles;
    for (QAction* a : menuBar()->actions())
        titles << a->text();
    return titles;
}

// An unknown menuId gives an empty list and an out-of-range popup gives null.
QMenu* CMainFrame::Menu(int menuId, int popup) const { return m_Menus.value(menuId).value(popup); }

void CMainFrame::UpdateMenu()
{
    // No document gives 128, a big file 130, any other track document 129; any other document
    // keeps the current set, or 128 when none is chosen yet.
    int wanted = m_CurrentMenu ? m_CurrentMenu : 128;
    CDocument* doc = ActiveDocument();
    if (!doc)
        wanted = 128;
    else if (doc->GetKind() == CDocument::TrackBigFile)
        wanted = 130;
    else if (doc->IsTrackDocument())
        wanted = 129;
    // An image document keeps whichever menu was showing.
    if (wanted == m_CurrentMenu)
        return;
    m_CurrentMenu = wanted;
    // The popups are children of the frame, so clearing the bar leaves them to be put back when
    // their set is chosen again.
    menuBar()->clear();
    for (QMenu* m : m_Menus.value(wanted))
        menuBar()->addMenu(m);
}

void CMainFrame::UpdateRecentFiles()
{
    // Entries of every File menu are deleted before rebuilding; a deleted action leaves the menus
    // that held it.
    for (QAction* a : m_RecentActions)
        delete a;
    m_RecentActions.clear();
    QStringList files = m_Host.RecentFiles();
    for (auto it = m_RecentMarker.begin(); it != m_RecentMarker.end(); ++it) {
        QMenu* menu = it.key();
        QAction* marker = it.value();
        // The placeholder shows only while the list is empty.
        marker->setVisible(files.isEmpty());
        for (int i = 0; i < files.size(); ++i) {
            // Numbered from 1 as "&1 path"; each File menu of the three sets gets its own copies,
            // all tracked in m_RecentActions.
            auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(CMenuText::Literal(files[i])), menu);
            QString path = files[i];
            connect(a, &QAction::triggered, this, [this, path] { m_Host.OpenDocumentFile(path, false); });
            menu->insertAction(marker, a);
            m_RecentActions.append(a);
        }
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    // The previous list, its separator included, is deleted each time the menu opens.
    for (QAction* a : m_WindowList)
        delete a;
    m_WindowList.clear();
    const QList<QMdiSubWindow*> windows = m_Mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_WindowList.append(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        // The first nine get & mnemonics, as "&3"; the tenth and later show plain numbers.
        const QString number = n < 10 ? QString("&%1").arg(n) : QString::number(n);
        QAction* a = menu->addAction(number + " " + CMenuText::Literal(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_Mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            // The window may have closed since the menu was built, so it is looked up before being
            // activated.
            if (m_Mdi->subWindowList().contains(w)) {
                if (w->isMinimized())
                    w->showNormal();
                m_Mdi->setActiveSubWindow(w);
            }
        });
        m_WindowList.append(a);
    }
}
