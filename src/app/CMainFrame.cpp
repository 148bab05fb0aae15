#include "CMainFrame.h"

#include "CChildFrame.h"
#include "CCommandIds.h"
#include "CDocument.h"
#include "CIconFactory.h"
#include "CMenuText.h"
#include "CObjectTree.h"
#include "CQtSettings.h"
#include "COutput.h"
#include "CZelkaEditorApp.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <iostream>

namespace {
struct ActionText {
    int id;
    const char* text;
    const char* prompt; // "status prompt\ntooltip"
};

const ActionText kActions[] = {
    {ID_FILE_NEW, "&New", "Create a new document\nNew"},
    {ID_FILE_OPEN, "&Open...", "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "&Close", "Close the active document\nClose"},
    {ID_FILE_SAVE, "&Save", "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", "Change the printer and printing options\nPage Setup"},
    {ID_FILE_PRINT, "&Print...", "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages\nPrint Preview"},
    {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit"},
    {ID_EDIT_UNDO, "&Undo", "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "&Redo", "Redo the previously undone action\nRedo"},
    {ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents\nPaste"},
    {ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"},
    {ID_WINDOW_NEW, "&New Window", "Open another window for the active document\nNew Window"},
    {ID_WINDOW_CASCADE, "&Cascade", "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "&Tile", "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_APP_ABOUT, "&About ZelkaEditor...", "Display program information, version number and copyright\nAbout"},
    {ID_NEXT_PANE, "Next Pane", ""},
    {ID_PREV_PANE, "Previous Pane", ""},
    {ID_CREDITS, "Credits...", ""},
    {ID_EDIT_ZELKA_LOCATION, "Edit Zelka Location", ""},
    {ID_PROXIMITY_EDITING, "Proximity Editing", ""},
    {ID_AUTOSAVE, "Autosave...", "Set how often unsaved changes are kept for recovery after a crash\nAutosave"},
    {ID_OPEN_TRACK, "Open Track...", ""},
    {ID_SAVE_TRACK, "Save Track...", ""},
    {ID_OPEN_CAR, "Open Car...", ""},
    {ID_OPEN_KEEP_FILE, "Open Keep File", ""},
    {ID_IMPORT_LAP, "Import Lap File", ""},
    {ID_EXPORT_PPM, "Export PPM", ""},
    {ID_IMPORT_PPM, "Import PPM", ""},
    {ID_EXPORT_CC_DATA, "Export CC Data", ""},
    {ID_EXPORT_OBJ, "Export WaveFront (*.obj)", ""},
    {ID_EXPORT_GLTF, "Export glTF (*.glb)...",
     "Export the track with its textures and keep data as binary glTF\nExport glTF"},
    {ID_IMPORT_GLTF, "Import glTF (*.glb)...",
     "Bring the edits of an exported glTF (made in Blender) back into the track\nImport glTF"},
    {ID_ROTATION_BOX, "Rotation Box", ""},
    {ID_HIDE_ALL_SUBFILES, "Hide All SubFiles", ""},
    {ID_SHOW_ALL_SUBFILES, "Show All SubFiles", ""},
    {ID_EDIT_LOOK_POINT, "Edit Look Point", ""},
    {ID_2D_VIEW, "2D View", ""},
    {ID_SHOW_NUMBERS, "Show Numbers", ""},
    {ID_SHOW_AS_WATERMARK, "Show Physical as WaterMark", ""},
    {ID_FIT_TRACK, "&Fit Track", "Frame the whole track in the view\nFit Track"},
    {ID_REMOVE_AI_SECTIONS, "Remove AI Sections...", ""},
    {ID_ADD_AI_SECTIONS, "Add AI Sections", ""},
    {ID_COPY_BEST_TO_OVERTAKING, "Copy Best to Overtaking", ""},
    {ID_COPY_BEST_TO_PASSING, "Copy Best to Passing", ""},
    {ID_ZOOM_IN, "", "Zoom In\nZoom In"},
    {ID_ZOOM_OUT, "", "Zoom Out\nZoom Out"},
    {ID_ZOOM_RESET, "", "Reset Zoom\nReset Zoom"},
    {ID_FILL_POLYGONS, "", "Fill Polygons\nFill Polygons"},
    {ID_SHOW_POINTS, "", "Show Points\nShow Points"},
    {ID_SHOW_GRID, "", "Show Grid\nShowGrid"},
    {ID_DISTANCE_LEVEL1, "", "Distance Level 1\nDistance Level 1"},
    {ID_DISTANCE_LEVEL2, "", "Distance Level 2\nDistance Level 2"},
    {ID_DISTANCE_LEVEL3, "", "Distance Level 3\nDistance Level 3"},
    {ID_DAMAGE_LEVEL1, "", "Damage Level 1\nDamage  Level 1"},
    {ID_DAMAGE_LEVEL2, "", "Damage Level 2\nDamage  Level 2"},
    {ID_DAMAGE_LEVEL3, "", "Damage Level 3\nDamage  Level 3"},
    {ID_DAMAGE_LEVEL4, "", "Damage Level 4\nDamage  Level 4"},
    {ID_VIEW_SCENERY, "", "View Scenery\nView Scenery"},
    {ID_VIEW_TRACK, "", "View Track\nView Track"},
    {ID_VIEW_OBJECTS, "", "View Objects\nView Objects"},
    {ID_VIEW_BARRIERS, "", "View Barriers\nView Barriers"},
    {ID_VIEW_CONES, "", "View Cones\nView Cones"},
    {ID_VIEW_WALLS, "", "View Walls\nView Walls"},
    {ID_VIEW_TREES, "", "View Trees\nView Trees"},
    {ID_VIEW_CAMERAS, "", "View Cameras\nView Cameras"},
    {ID_VIEW_RACING_LINE, "", "Racing Line\nRacing Line"},
    {ID_VIEW_OVERTAKING_LINE, "", "OverTaking Line\nOverTaking Line"},
    {ID_VIEW_BACKMARKER_LINE, "", "Backmarker Line\nBackmarker Line"},
    {ID_VIEW_TRACK_SIDES_AI, "", "View Track Sides AI\nView Track Sides AI"},
    {ID_VIEW_PITLANE, "", "View Pitlane\nView PitLane"},
    {ID_VIEW_HEIGHT_MAP, "", "Show Physical Height Map\nShow Physical Height Map"},
    {ID_VIEW_KEEP_WALLS, "", "Show Keep File Walls\nShow Keep File Walls"},
    {ID_VIEW_PIT_STALLS, "", "Show PitStalls\nShow PitStalls"},
    {ID_2D_TOOL_0, "", "Edit Physical Points\nEdit Physical Points"},
    {ID_2D_TOOL_1, "", "Edit Road Edges\nEdit Road Edges"},
    {ID_2D_TOOL_2, "", "Not Supported Yet\nNot Supported Yet"},
    {ID_2D_TOOL_3, "", "Edit Racing Line\nEdit Racing Line"},
    {ID_2D_TOOL_4, "", "Edit Overtaking Line\nEdit Overtaking Line"},
    {ID_2D_TOOL_5, "", "Edit Backmarker Line\nEdit Backmarker Line"},
    {ID_2D_TOOL_6, "", "Edit Boundary\nEdit Boundary"},
};
} // namespace

QString CMainFrame::CommandName(const QString& text, const QString& prompt)
{
    if (!prompt.isEmpty()) {
        const QStringList parts = prompt.split('\n');
        return parts.size() > 1 && !parts.value(1).isEmpty() ? parts.value(1) : parts.value(0);
    }
    QString name = text.section('\t', 0, 0);
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove('&');
    name.replace('\x01', '&');
    return name;
}

CMainFrame::CMainFrame()
{
    setObjectName("MainFrame");
    setWindowTitle("ZelkaEditor");
    setWindowIcon(CIconFactory::AppIcon());
    setAcceptDrops(true);
    m_Mdi = new QMdiArea(this);
    m_Mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_Mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_Mdi);

    BuildActions();
    BuildToolBars();
    AddCommands();

    statusBar()->showMessage("Ready");
    m_Progress = new QProgressBar(this);
    m_Progress->setMaximumWidth(200);
    m_Progress->setMaximumHeight(16);
    m_Progress->setTextVisible(false);
    m_Progress->hide();
    statusBar()->addPermanentWidget(m_Progress);
    for (const char* ind : {"CAP", "NUM", "SCRL"}) {
        auto* l = new QLabel(ind, this);
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
    }

    m_ObjectTree = new CObjectTree(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_ObjectTree);
    m_Output = new COutput(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_Output);
    // The bars can be made as thin as 32 pixels, no thinner.
    m_ObjectTree->widget()->setMinimumSize(32, 32);
    m_Output->widget()->setMinimumSize(32, 32);
    resizeDocks({m_ObjectTree}, {300}, Qt::Horizontal);
    resizeDocks({m_Output}, {140}, Qt::Vertical);

    // The output window takes over the standard streams.
    m_StreamBuf = std::make_unique<mfc_streambuf>(m_Output->Edit());
    m_OldCout = std::cout.rdbuf(m_StreamBuf.get());
    m_OldCerr = std::cerr.rdbuf(m_StreamBuf.get());

    BuildMenus();
    UpdateMenu();

    connect(m_Mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        UpdateMenu();
        UpdateCommandUI();
        UpdateTitle();
    });
    m_IdleTimer = new QTimer(this);
    connect(m_IdleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_IdleTimer->start(300);
}

CMainFrame::~CMainFrame()
{
    std::cout.flush();
    if (m_OldCout)
        std::cout.rdbuf(m_OldCout);
    if (m_OldCerr)
        std::cerr.rdbuf(m_OldCerr);
    m_StreamBuf.reset();
}

QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& prompt)
{
    auto* a = new QAction(text, this);
    a->setData(id);
    // The status prompt and the tooltip name the command: its prompt when
    // it has one, else its menu text without the key marks.
    const QStringList parts = prompt.split('\n');
    const QString name = CommandName(text, prompt);
    a->setStatusTip(prompt.isEmpty() ? name : parts.value(0));
    a->setToolTip(parts.size() > 1 && !parts.value(1).isEmpty() ? parts.value(1) : name);
    QIcon icon = CIconFactory::CommandIcon(id);
    if (!icon.isNull())
        a->setIcon(icon);
    if (text.isEmpty())
        a->setText(name.isEmpty() ? QString::number(id) : name);
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_Actions.insert(id, a);
    addAction(a);
    return a;
}

void CMainFrame::BuildActions()
{
    for (const ActionText& t : kActions)
        MakeAction(t.id, QString::fromUtf8(t.text), QString::fromUtf8(t.prompt));
    auto keys = [this](int id, std::initializer_list<QKeySequence> seq) {
        m_Actions[id]->setShortcuts(QList<QKeySequence>(seq));
    };
    keys(ID_FILE_NEW, {QKeySequence("Ctrl+N")});
    keys(ID_FILE_OPEN, {QKeySequence("Ctrl+O")});
    keys(ID_FILE_SAVE, {QKeySequence("Ctrl+S")});
    keys(ID_FILE_PRINT, {QKeySequence("Ctrl+P")});
    keys(ID_EDIT_UNDO, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
    keys(ID_EDIT_REDO, {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    keys(ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")});
    keys(ID_EDIT_COPY, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
    keys(ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")});
    keys(ID_NEXT_PANE, {QKeySequence("F6")});
    keys(ID_PREV_PANE, {QKeySequence("Shift+F6")});
    keys(ID_FIT_TRACK, {QKeySequence("F")});
}

QMenu* CMainFrame::BuildFileMenu(int menuId)
{
    auto* m = new QMenu("&File", this);
    auto add = [this, m](int id) { m->addAction(m_Actions[id]); };
    add(ID_FILE_NEW);
    add(ID_FILE_OPEN);
    add(ID_OPEN_TRACK);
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
    QAction* marker = m->addAction("Recent File");
    marker->setEnabled(false);
    m_RecentMarker.insert(m, marker);
    m->addSeparator();
    add(ID_APP_EXIT);
    return m;
}

void CMainFrame::BuildMenus()
{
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
            connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
            menus.append(window);
        }
        auto* help = new QMenu("&Help", this);
        help->addAction(m_Actions[ID_APP_ABOUT]);
        help->addSeparator();
        help->addAction(m_Actions[ID_CREDITS]);
        menus.append(help);
        for (QMenu* m : menus)
            connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        m_Menus.insert(menuId, menus);
    }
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

QPrinter& CMainFrame::Printer()
{
    if (!m_Printer)
        m_Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_Printer;
}

QPrinter* CMainFrame::PrinterFor(const QWidget* widget)
{
    auto* frame = widget ? qobject_cast<CMainFrame*>(widget->window()) : nullptr;
    return frame ? &frame->Printer() : nullptr;
}

QStringList CMainFrame::MenuTitles() const
{
    QStringList titles;
    for (QAction* a : menuBar()->actions())
        titles << a->text();
    return titles;
}

QMenu* CMainFrame::Menu(int menuId, int popup) const { return m_Menus.value(menuId).value(popup); }

void CMainFrame::UpdateMenu()
{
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
    menuBar()->clear();
    for (QMenu* m : m_Menus.value(wanted))
        menuBar()->addMenu(m);
}

void CMainFrame::UpdateRecentFiles()
{
    for (QAction* a : m_RecentActions)
        delete a;
    m_RecentActions.clear();
    QStringList files = CZelkaEditorApp::Instance() ? CZelkaEditorApp::Instance()->RecentFiles() : QStringList();
    for (auto it = m_RecentMarker.begin(); it != m_RecentMarker.end(); ++it) {
        QMenu* menu = it.key();
        QAction* marker = it.value();
        marker->setVisible(files.isEmpty());
        for (int i = 0; i < files.size(); ++i) {
            auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(CMenuText::Literal(files[i])), menu);
            QString path = files[i];
            connect(a, &QAction::triggered, this, [path] {
                if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
                    app->OpenDocumentFile(path);
            });
            menu->insertAction(marker, a);
            m_RecentActions.append(a);
        }
    }
}

CChildFrame* CMainFrame::ActiveChild() const { return qobject_cast<CChildFrame*>(m_Mdi->currentSubWindow()); }

QWidget* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->View() : nullptr;
}

CDocument* CMainFrame::ActiveDocument() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->Document() : nullptr;
}

CChildFrame* CMainFrame::AddChild(CDocument* doc, QWidget* view)
{
    auto* child = new CChildFrame(doc, view);
    m_Mdi->addSubWindow(child);
    // Cascaded, three quarters of the area, so every window stays in reach.
    const int n = static_cast<int>(m_Mdi->subWindowList().size()) - 1;
    const QSize area = m_Mdi->viewport()->size();
    const QSize size(std::max(320, area.width() * 3 / 4), std::max(240, area.height() * 3 / 4));
    child->resize(size);
    const int step = 24 * (n % 6);
    child->move(step, step);
    child->show();
    m_Mdi->setActiveSubWindow(child);
    connect(doc, &CDocument::ModifiedChanged, this, &CMainFrame::UpdateTitle, Qt::UniqueConnection);
    for (QMdiSubWindow* w : m_Mdi->subWindowList())
        if (auto* c = qobject_cast<CChildFrame*>(w))
            if (c->Document() == doc)
                c->UpdateTitle();
    UpdateMenu();
    UpdateCommandUI();
    return child;
}

bool CMainFrame::ActivateDocument(CDocument* doc)
{
    if (!doc)
        return false;
    if (ActiveDocument() == doc)
        return true;
    const QList<QMdiSubWindow*> windows = m_Mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto* child = qobject_cast<CChildFrame*>(*it);
        if (!child || child->Document() != doc)
            continue;
        if (child->isMinimized())
            child->showNormal();
        m_Mdi->setActiveSubWindow(child);
        UpdateMenu();
        UpdateCommandUI();
        UpdateTitle();
        return true;
    }
    return false;
}

void CMainFrame::AddCommands()
{
    CCommandTable& table = m_FrameCommands;
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        const bool undo = id == ID_EDIT_UNDO;
        table.Add(
            id,
            [this, undo] {
                if (CDocument* doc = ActiveDocument())
                    undo ? doc->Commands().Undo() : doc->Commands().Redo();
            },
            [this, undo, id](CCmdUI& ui) {
                // The texts name the step: "Undo Move Point".
                CDocument* doc = ActiveDocument();
                ui.enabled = doc && (undo ? doc->Commands().CanUndo() : doc->Commands().CanRedo());
                const std::string text = !doc   ? (undo ? "Undo" : "Redo")
                                         : undo ? doc->Commands().UndoText()
                                                : doc->Commands().RedoText();
                QAction* a = m_Actions.value(id);
                const QString menuText = "&" + CMenuText::Literal(QString::fromStdString(text));
                if (a && a->text() != menuText) {
                    a->setText(menuText);
                    a->setToolTip(QString::fromStdString(text));
                }
            });
    }
    auto withWindows = [this](CCmdUI& ui) { ui.enabled = !m_Mdi->subWindowList().isEmpty(); };
    table.Add(
        ID_WINDOW_CASCADE, [this] { CascadeWindows(); }, withWindows);
    table.Add(
        ID_WINDOW_TILE_HORZ, [this] { m_Mdi->tileSubWindows(); }, withWindows);
    table.Add(
        ID_WINDOW_ARRANGE, [this] { m_Mdi->tileSubWindows(); }, withWindows);
    table.Add(
        ID_NEXT_PANE, [this] { m_Mdi->activateNextSubWindow(); }, withWindows);
    table.Add(
        ID_PREV_PANE, [this] { m_Mdi->activatePreviousSubWindow(); }, withWindows);
    table.Add(
        ID_VIEW_TOOLBAR,
        [this] {
            const bool show = !m_MainBar->isVisible();
            m_MainBar->setVisible(show);
            m_ViewBar->setVisible(show);
            m_Bar2D->setVisible(show);
        },
        [this](CCmdUI& ui) { ui.SetCheck(m_MainBar->isVisible()); });
    table.Add(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
}

QList<CCommandTarget*> CMainFrame::Targets() const
{
    QList<CCommandTarget*> targets;
    if (auto* view = dynamic_cast<CCommandTarget*>(ActiveView()))
        targets << view;
    if (CDocument* doc = ActiveDocument())
        targets << doc;
    return targets;
}

void CMainFrame::OnCommand(int id)
{
    // The active view, its document, the frame, then the application.
    bool done = false;
    for (CCommandTarget* target : Targets())
        if ((done = target->OnCommand(id)))
            break;
    if (!done && !m_FrameCommands.RunCommand(id))
        if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
            app->OnCommand(id);
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    const QList<CCommandTarget*> targets = Targets();
    CZelkaEditorApp* app = CZelkaEditorApp::Instance();
    for (auto it = m_Actions.begin(); it != m_Actions.end(); ++it) {
        const int id = it.key();
        QAction* a = it.value();
        CCmdUI ui;
        bool handled = false;
        for (CCommandTarget* target : targets)
            if ((handled = target->OnUpdateCommand(id, ui)))
                break;
        if (!handled)
            handled = m_FrameCommands.UpdateCommand(id, ui) || (app && app->OnUpdateCommand(id, ui));
        if (!handled)
            ui.enabled = false;
        a->setEnabled(ui.enabled);
        if (ui.leaveCheck)
            continue;
        if (a->isCheckable() != ui.checkable)
            a->setCheckable(ui.checkable);
        if (ui.checkable && a->isChecked() != ui.checked)
            a->setChecked(ui.checked);
    }
}

void CMainFrame::UpdateTitle()
{
    CDocument* doc = ActiveDocument();
    setWindowTitle(doc ? "ZelkaEditor - " + doc->GetTitleWithMarker() : QString("ZelkaEditor"));
}

namespace {
const int kLayoutVersion = 1;
const char* const kGeometryKey = "Settings/MainFrameGeometry";
const char* const kStateKey = "Settings/MainFrameState";
} // namespace

void CMainFrame::SaveLayout(QSettings& store) const
{
    store.setValue(kGeometryKey, saveGeometry());
    store.setValue(kStateKey, saveState(kLayoutVersion));
}

bool CMainFrame::RestoreLayout(QSettings& store)
{
    const QByteArray geometry = store.value(kGeometryKey).toByteArray();
    const QByteArray state = store.value(kStateKey).toByteArray();
    const bool placed = !geometry.isEmpty() && restoreGeometry(geometry);
    if (!state.isEmpty())
        restoreState(state, kLayoutVersion);
    return placed;
}

void CMainFrame::PlaceForScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QSize size(1200, 900);
    if (screen) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(free.size() * 95 / 100);
        resize(size);
        move(free.topLeft() + QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2));
        return;
    }
    resize(size);
}

void CMainFrame::ShowProgress(const QString& text, int done, int total)
{
    if (total <= 0) {
        m_Progress->hide();
        statusBar()->clearMessage();
        return;
    }
    m_Progress->setRange(0, total);
    m_Progress->setValue(std::clamp(done, 0, total));
    m_Progress->show();
    statusBar()->showMessage(text);
    statusBar()->repaint();
}

void CMainFrame::CascadeWindows()
{
    // A window not yet shown has no area to share out.
    if (!m_Mdi->isVisible())
        return;
    const QList<QMdiSubWindow*> windows = m_Mdi->subWindowList(QMdiArea::StackingOrder);
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : windows)
        if (!w->isMinimized() && !w->isHidden())
            shown.append(w);
    if (shown.isEmpty())
        return;
    const QSize area = m_Mdi->viewport()->size();
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.first()) + 6;
    // Each window at least two thirds of the area; when more windows than
    // that leaves room for are open, the steps start again at the top.
    const int minW = area.width() * 2 / 3, minH = area.height() * 2 / 3;
    const int fit = std::max(1, std::min((area.width() - minW) / step, (area.height() - minH) / step) + 1);
    const int steps = std::min(static_cast<int>(shown.size()), fit);
    const QSize size(std::max(200, area.width() - step * (steps - 1)),
                     std::max(150, area.height() - step * (steps - 1)));
    for (int i = 0; i < shown.size(); ++i) {
        QMdiSubWindow* w = shown[i];
        if (w->isMaximized())
            w->showNormal();
        const int at = step * (i % steps);
        w->setGeometry(QRect(QPoint(at, at), size));
        w->raise();
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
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
        const QString number = n < 10 ? QString("&%1").arg(n) : QString::number(n);
        QAction* a = menu->addAction(number + " " + CMenuText::Literal(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_Mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            if (m_Mdi->subWindowList().contains(w)) {
                if (w->isMinimized())
                    w->showNormal();
                m_Mdi->setActiveSubWindow(w);
            }
        });
        m_WindowList.append(a);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    CZelkaEditorApp* app = CZelkaEditorApp::Instance();
    if (!app)
        return;
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    for (const QString& file : files)
        app->OpenDocumentFile(file);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Each modified document is asked about once, before any window goes.
    QList<CDocument*> asked;
    for (QMdiSubWindow* w : m_Mdi->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(w);
        if (!child || asked.contains(child->Document()))
            continue;
        asked.append(child->Document());
        if (!CChildFrame::AskToSave(child->Document())) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* w : m_Mdi->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(w);
        if (!(child ? child->CloseWithoutAsking() : w->close())) {
            event->ignore();
            return;
        }
    }
    if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
        SaveLayout(app->Settings().Store());
    event->accept();
}
