/*
 * Builds and runs the main window: the constructor makes the MDI area, actions, toolbars, status
 * bar, both docks and the menus, sends std::cout and std::cerr into the output dock, and starts a
 * timer that keeps action states current. A triggered action reaches OnCommand, which offers the
 * id to the active view, then its document, then the frame's own command table, then the host's
 * application target. UpdateCommandUI asks the same chain for each action's enabled and checked
 * state. AddChild and ActivateDocument change the active sub-window, after which the menu set,
 * action states and window title are refreshed. Closing asks the host about unsaved documents and
 * saves the layout into the host's settings store.
 */
#include "CMainFrame.h"

#include "CChildFrame.h"
#include "CCommandIds.h"
#include "CDocument.h"
#include "CIconFactory.h"
#include "CMenuText.h"
#include "CObjectTree.h"
#include "COutput.h"
#include "IFrameHost.h"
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

// BuildActions must run first: BuildToolBars, AddCommands and BuildMenus all look actions up in
// m_Actions by id, so every id they name must already have its action.
CMainFrame::CMainFrame(IFrameHost& host) : m_Host(host)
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
    // Three fixed indicator labels, created disabled so they always draw greyed.
    for (const char* ind : {"CAP", "NUM", "SCRL"}) {
        auto* l = new QLabel(ind, this);
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
    }

    m_ObjectTree = new CObjectTree(m_Host, this);
    // Editing a document from the object tree brings a window of that document to the front.
    connect(m_ObjectTree, &CObjectTree::DocumentEdited, this, &CMainFrame::ActivateDocument);
    addDockWidget(Qt::LeftDockWidgetArea, m_ObjectTree);
    m_Output = new COutput(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_Output);
    // The bars can be made as thin as 32 pixels, no thinner.
    m_ObjectTree->widget()->setMinimumSize(32, 32);
    m_Output->widget()->setMinimumSize(32, 32);
    // The tree dock starts 300 pixels wide and the output dock 140 pixels high.
    resizeDocks({m_ObjectTree}, {300}, Qt::Horizontal);
    resizeDocks({m_Output}, {140}, Qt::Vertical);

    // The output window takes over the standard streams.
    m_StreamBuf = std::make_unique<mfc_streambuf>(m_Output->Edit());
    // The old buffers are kept so the destructor can put them back before m_StreamBuf is freed.
    m_OldCout = std::cout.rdbuf(m_StreamBuf.get());
    m_OldCerr = std::cerr.rdbuf(m_StreamBuf.get());

    BuildMenus();
    // With no document open, UpdateMenu picks set 128, and since m_CurrentMenu is still 0 the
    // differing value makes it fill the bar.
    UpdateMenu();

    // A new active sub-window can mean a different document, so the menu set, action states and
    // title are refreshed together.
    connect(m_Mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        UpdateMenu();
        UpdateCommandUI();
        UpdateTitle();
    });
    m_IdleTimer = new QTimer(this);
    connect(m_IdleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    // Besides the refreshes after commands, window changes and menu openings, this 300 ms poll
    // catches state changes made outside those paths, so toolbar buttons stay current.
    m_IdleTimer->start(300);
}

CMainFrame::~CMainFrame()
{
    // Flushing first pushes pending cout text through the redirect buffer while it is still
    // installed; the old buffers go back before the reset, so neither stream is left pointing at a
    // freed buffer.
    std::cout.flush();
    if (m_OldCout)
        std::cout.rdbuf(m_OldCout);
    if (m_OldCerr)
        std::cerr.rdbuf(m_OldCerr);
    m_StreamBuf.reset();
}

QPrinter& CMainFrame::Printer()
{
    // Made on first use, so every later caller shares the one object and its settings.
    if (!m_Printer)
        m_Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_Printer;
}

QPrinter* CMainFrame::PrinterFor(const QWidget* widget)
{
    // window() gives the top-level widget; a null widget, or one whose top level is not a
    // CMainFrame, gives null.
    auto* frame = widget ? qobject_cast<CMainFrame*>(widget->window()) : nullptr;
    return frame ? &frame->Printer() : nullptr;
}

// Null when there is no current sub-window or it is not a CChildFrame; ActiveView and
// ActiveDocument pass that null on.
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
    auto* child = new CChildFrame(doc, view, m_Host);
    m_Mdi->addSubWindow(child);
    // Cascaded, three quarters of the area, so every window stays in reach.
    const int n = static_cast<int>(m_Mdi->subWindowList().size()) - 1;
    const QSize area = m_Mdi->viewport()->size();
    // A 1000 x 600 viewport gives 750 x 450; a 300 x 200 viewport falls to the floor of 320 x 240.
    const QSize size(std::max(320, area.width() * 3 / 4), std::max(240, area.height() * 3 / 4));
    child->resize(size);
    // Offsets cycle every six windows: n = 5 sits at 120,120, while the seventh window (n = 6)
    // returns to 0,0.
    const int step = 24 * (n % 6);
    child->move(step, step);
    child->show();
    m_Mdi->setActiveSubWindow(child);
    // UniqueConnection keeps a document with several windows from connecting UpdateTitle more than
    // once.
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
    // Already active: nothing changes, so no refresh is done.
    if (ActiveDocument() == doc)
        return true;
    // StackingOrder lists back to front, so walking it in reverse finds the front-most window of
    // doc first.
    const QList<QMdiSubWindow*> windows = m_Mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto* child = qobject_cast<CChildFrame*>(*it);
        if (!child || child->Document() != doc)
            continue;
        // A minimized window is restored first, so the window made active can be seen.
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
    // Undo and redo share one pair of lambdas, told apart by the captured undo flag.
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
                // Without a document both stay disabled and keep their plain "Undo" or "Redo"
                // text.
                ui.enabled = doc && (undo ? doc->Commands().CanUndo() : doc->Commands().CanRedo());
                const std::string text = !doc   ? (undo ? "Undo" : "Redo")
                                         : undo ? doc->Commands().UndoText()
                                                : doc->Commands().RedoText();
                QAction* a = m_Actions.value(id);
                const QString menuText = "&" + CMenuText::Literal(QString::fromStdString(text));
                // Text and tooltip are set only on a change, so the 300 ms poll leaves an
                // unchanged action alone.
                if (a && a->text() != menuText) {
                    a->setText(menuText);
                    a->setToolTip(QString::fromStdString(text));
                }
            });
    }
    // Window commands are enabled while any sub-window exists, minimized or hidden ones included.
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
            // The main bar decides for all three: if only the main bar was hidden, this command
            // shows all three again.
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
    // The view counts only when it derives from CCommandTarget; dynamic_cast gives null otherwise.
    // The list order is the order commands are offered.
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
    // The first target that returns true stops the search; the assignment in the condition records
    // that.
    for (CCommandTarget* target : Targets())
        if ((done = target->OnCommand(id)))
            break;
    // The frame's table is tried only when no target took the id, and the application only when
    // the table has no entry for it; the application's result is not checked.
    if (!done && !m_FrameCommands.RunCommand(id))
        if (CCommandTarget* app = m_Host.AppCommands())
            app->OnCommand(id);
    // Refreshed at once, so buttons reflect the command without waiting for the timer.
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    const QList<CCommandTarget*> targets = Targets();
    CCommandTarget* app = m_Host.AppCommands();
    for (auto it = m_Actions.begin(); it != m_Actions.end(); ++it) {
        const int id = it.key();
        QAction* a = it.value();
        // A fresh CCmdUI for each action, so no state carries over from the previous one.
        CCmdUI ui;
        bool handled = false;
        for (CCommandTarget* target : targets)
            if ((handled = target->OnUpdateCommand(id, ui)))
                break;
        if (!handled)
            handled = m_FrameCommands.UpdateCommand(id, ui) || (app && app->OnUpdateCommand(id, ui));
        // An id that no handler claims is disabled.
        if (!handled)
            ui.enabled = false;
        a->setEnabled(ui.enabled);
        // leaveCheck lets a handler set only the enabled state, leaving checkable and checked as
        // they are.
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
// saveState and restoreState take this number, and restoreState refuses state saved under another
// one, so raising it drops kept dock and toolbar layouts.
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
    // False when nothing was kept or restoreGeometry refused the data; the dock state is restored
    // on its own and does not affect the result.
    const bool placed = !geometry.isEmpty() && restoreGeometry(geometry);
    if (!state.isEmpty())
        restoreState(state, kLayoutVersion);
    return placed;
}

void CMainFrame::PlaceForScreen()
{
    // The window's own screen when it has one, else the primary screen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QSize size(1200, 900);
    if (screen) {
        const QRect free = screen->availableGeometry();
        // On a 1280 x 800 free area, 95% is 1216 x 760, so the size becomes 1200 x 760, placed 40
        // pixels from the left and 20 from the top of the free area.
        size = size.boundedTo(free.size() * 95 / 100);
        resize(size);
        move(free.topLeft() + QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2));
        return;
    }
    // With no screen at all the size is set and the position left as it is.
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
    // done is clamped into 0..total, so a count past the end shows a full bar and a negative one
    // an empty bar.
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
    // Back to front, so the front-most window is placed last; minimized and hidden windows keep
    // their places.
    const QList<QMdiSubWindow*> windows = m_Mdi->subWindowList(QMdiArea::StackingOrder);
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : windows)
        if (!w->isMinimized() && !w->isHidden())
            shown.append(w);
    if (shown.isEmpty())
        return;
    const QSize area = m_Mdi->viewport()->size();
    // One title bar plus 6 pixels per step, so each title bar shows below the one before.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.first()) + 6;
    // Each window at least two thirds of the area; when more windows than
    // that leaves room for are open, the steps start again at the top.
    const int minW = area.width() * 2 / 3, minH = area.height() * 2 / 3;
    // fit counts the positions that keep a window at least two thirds of the area, never fewer
    // than 1. Area 900 x 600 with step 30: minW 600, minH 400, min(300/30, 200/30) = 6, plus 1
    // gives 7.
    const int fit = std::max(1, std::min((area.width() - minW) / step, (area.height() - minH) / step) + 1);
    const int steps = std::min(static_cast<int>(shown.size()), fit);
    // Five windows in that area give 5 steps and a size of 780 x 480; the floor is 200 x 150.
    const QSize size(std::max(200, area.width() - step * (steps - 1)),
                     std::max(150, area.height() - step * (steps - 1)));
    for (int i = 0; i < shown.size(); ++i) {
        QMdiSubWindow* w = shown[i];
        // A maximized window is made normal first so the geometry applies to it as a normal
        // window.
        if (w->isMaximized())
            w->showNormal();
        // With 9 windows and 7 positions, windows 8 and 9 start again at offsets 0 and one step;
        // raising each in turn leaves the last, formerly front-most, on top.
        const int at = step * (i % steps);
        w->setGeometry(QRect(QPoint(at, at), size));
        w->raise();
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted as soon as one URL is a local file; with none the drag is not accepted and no drop
    // comes.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // The drop is accepted even when it held no local file; each file found is opened through the
    // host in order.
    event->acceptProposedAction();
    for (const QString& file : files)
        m_Host.OpenDocumentFile(file, false);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Each modified document is asked about once, before any window goes.
    QList<CDocument*> asked;
    for (QMdiSubWindow* w : m_Mdi->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(w);
        // Windows without a CChildFrame are skipped in this pass.
        if (!child || asked.contains(child->Document()))
            continue;
        asked.append(child->Document());
        // A refusal stops the whole close before any window has gone.
        if (!m_Host.AskToSave(child->Document())) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* w : m_Mdi->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(w);
        // The questions were already asked, so child frames close without asking; if one refuses,
        // the close stops, though windows before it may already be closed.
        if (!(child ? child->CloseWithoutAsking() : w->close())) {
            event->ignore();
            return;
        }
    }
    // The layout is saved only once every window is closed, and only when the host has a settings
    // store.
    if (QSettings* store = m_Host.SettingsStore())
        SaveLayout(*store);
    event->accept();
}
