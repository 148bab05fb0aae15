#pragma once

#include "CCmdUI.h"

#include <QHash>
#include <QMainWindow>

#include <memory>
#include <ostream>

class CChildFrame;
class CDocument;
class CObjectTree;
class IFrameHost;
class COutput;
class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QPrinter;
class QProgressBar;
class QSettings;
class QToolBar;
class mfc_streambuf;

// The main window: three toolbars, the status bar, the object tree at the
// left, the output window at the bottom and the document windows.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(IFrameHost& host);
    ~CMainFrame() override;

    // Which menu the menu bar shows: 128 (no track document), 129 (a model
    // document) or 130 (a big file document).
    int CurrentMenu() const { return m_CurrentMenu; }
    QAction* Action(int id) const { return m_Actions.value(id); }
    QToolBar* MainToolBar() const { return m_MainBar; }
    QToolBar* ViewToolBar() const { return m_ViewBar; }
    QToolBar* ToolBar2D() const { return m_Bar2D; }
    CObjectTree* ObjectTree() const { return m_ObjectTree; }
    COutput* Output() const { return m_Output; }
    mfc_streambuf* StreamBuffer() const { return m_StreamBuf.get(); }
    QMdiArea* MdiArea() const { return m_Mdi; }

    // The child frame, view and document that commands go to.
    CChildFrame* ActiveChild() const;
    QWidget* ActiveView() const;
    CDocument* ActiveDocument() const;

    CChildFrame* AddChild(CDocument* doc, QWidget* view);
    // Brings the front-most window of doc to the front (unless a window of
    // doc is there already); false when doc has no window.
    bool ActivateDocument(CDocument* doc);
    // Routes a command: active view, active document, then the application.
    void OnCommand(int id);
    // Updates every action's enabled and checked state.
    void UpdateCommandUI();
    void UpdateMenu();
    void UpdateRecentFiles();
    // "ZelkaEditor - Track.bfp*": the active document, marked while modified.
    void UpdateTitle();

    // The printer of this run: File > Print Setup... chooses it, printing
    // and print preview of every view use it.
    QPrinter& Printer();
    // The printer of the main frame that widget lives in; null when it lives
    // in none.
    static QPrinter* PrinterFor(const QWidget* widget);

    // The window's size, position, docks and toolbar places, kept in the
    // settings store between runs; false when none were kept.
    void SaveLayout(QSettings& store) const;
    bool RestoreLayout(QSettings& store);
    // The first size of the window: 1200 x 900 where the screen holds it,
    // else what the screen holds, centred.
    void PlaceForScreen();

    // Long work's progress: the text in the status bar and a bar of done
    // out of total steps; a total of 0 ends it. Drawn at once, since the
    // work does not let the event loop run.
    void ShowProgress(const QString& text, int done, int total);
    QProgressBar* ProgressBar() const { return m_Progress; }

    // Window > Cascade: the windows overlap by one title bar each, in the
    // order they are stacked, the one in front last, each as large as the
    // area allows with every title bar showing.
    void CascadeWindows();
    // The numbered window list of the Window menu, rebuilt when it opens.
    void FillWindowList(QMenu* menu);
    QList<QAction*> WindowListActions() const { return m_WindowList; }

    // The texts of the menu bar's popups, for tests.
    QStringList MenuTitles() const;
    QMenu* Menu(int menuId, int popup) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on the window open as File > Open opens them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text, const QString& prompt = QString());
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    QMenu* BuildFileMenu(int menuId);
    // The frame's own commands (undo and redo of the active document, the
    // window arrangement, the bars).
    void AddCommands();
    // The targets before the frame: the active view and its document.
    QList<CCommandTarget*> Targets() const;

    IFrameHost& m_Host;
    QMdiArea* m_Mdi;
    CCommandTable m_FrameCommands;
    QHash<int, QAction*> m_Actions;
    QHash<int, QList<QMenu*>> m_Menus;
    QHash<QMenu*, QAction*> m_RecentMarker;
    QList<QAction*> m_RecentActions;
    QList<QAction*> m_WindowList;
    QProgressBar* m_Progress = nullptr;
    int m_CurrentMenu = 0;
    QToolBar* m_MainBar = nullptr;
    QToolBar* m_ViewBar = nullptr;
    QToolBar* m_Bar2D = nullptr;
    CObjectTree* m_ObjectTree = nullptr;
    COutput* m_Output = nullptr;
    std::unique_ptr<mfc_streambuf> m_StreamBuf;
    std::streambuf* m_OldCout = nullptr;
    std::streambuf* m_OldCerr = nullptr;
    QTimer* m_IdleTimer = nullptr;
    std::unique_ptr<QPrinter> m_Printer;
};
