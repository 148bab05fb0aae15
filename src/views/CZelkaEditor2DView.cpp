/*
 * The plan view widget. On its first show it sets up a 2000-square logical area around the
 * document's plan origin. It paints from kept layers on screen, but draws afresh when printing.
 * Left-button mouse events are turned into logical units and passed to the current tool. The view
 * registers its commands, for zoom, tools, numbers, printing and new window, in the command table
 * together with their check-state updaters.
 */
#include "CZelkaEditor2DView.h"

#include "CBestLineTool.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CPhysicalTool.h"
#include "CToolCursor.h"
#include "CEditorPrompts.h"
#include "IPrompts.h"
#include "CViewPrinting.h"
#include "CWallLineTool.h"
#include "CZelkaEditorDoc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>

CZelkaEditor2DView::CZelkaEditor2DView(CZelkaEditorDoc* document, QWidget* parent)
    : CZoomView(parent), m_Document(document)
{
    setMinimumSize(64, 64);
    AddCommands();
}

CZelkaEditor2DView::~CZelkaEditor2DView()
{
    // A window closed in the middle of a drag ends the drag.
    if (m_CurrentTool)
        m_CurrentTool->Abandon();
}

void CZelkaEditor2DView::OnInitialUpdate()
{
    // The flag is set first, so a later showEvent never runs the set-up again.
    m_Initialised = true;
    SetZoomSizes(QSize(2000, 2000));
    if (m_Document) {
        // The origin at the centre of the 2000 area gives plan coordinates from -1000 to 1000 on
        // each axis.
        m_Document->m_X0 = 1000;
        m_Document->m_Y0 = 1000;
    }
    CentreOnLogical(QPoint(1000, 1000));
    ZoomToFit();
}

void CZelkaEditor2DView::showEvent(QShowEvent* event)
{
    CZoomView::showEvent(event);
    if (!m_Initialised)
        OnInitialUpdate();
}

void CZelkaEditor2DView::paintEvent(QPaintEvent* event)
{
    // Only paints that come through paintEvent use the kept layers. OnDraw reached any other way,
    // as when printing, sees false and draws directly.
    m_OnScreen = true;
    CZoomView::paintEvent(event);
    m_OnScreen = false;
}

void CZelkaEditor2DView::OnDraw(QPainter& painter, const CPlanMapping& mapping)
{
    // Every OnDraw is counted, printed or previewed pages included.
    ++m_Paints;
    // The fallback of 1000 matches the origin OnInitialUpdate gives the document.
    const int x0 = m_Document ? m_Document->m_X0 : 1000, y0 = m_Document ? m_Document->m_Y0 : 1000;
    if (m_OnScreen && m_Document) {
        // On screen from the kept pictures; printed pages are drawn afresh.
        m_Document->UpdatePlan();
        CPlanLayers::Geometry g;
        g.mapping = mapping;
        g.size = viewport()->size();
        // The painter's own device ratio is preferred, so the layers match the surface actually
        // painted.
        g.dpr = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
        g.x0 = x0;
        g.y0 = y0;
        m_Layers.Paint(painter, g, m_Document->PlanCache());
        CQtPainter2D out(painter, mapping);
        // The selection cross is drawn on top of the kept pictures on every repaint.
        m_Document->DrawSelectedCross(out);
        return;
    }
    CQtPainter2D out(painter, mapping);
    // The centre cross is two default-pen lines, 2000 units long, through the plan origin.
    out.Line(CPen2D{}, x0 - 1000, y0, x0 + 1000, y0);
    out.Line(CPen2D{}, x0, y0 - 1000, x0, y0 + 1000);
    if (m_Document)
        m_Document->Draw2D(out);
}

void CZelkaEditor2DView::Print(QPrinter& printer)
{
    QPainter painter(&printer);
    // Nothing is printed when the painter cannot start on the printer.
    if (!painter.isActive())
        return;
    // The paintable page area is measured in device pixels at the printer's resolution.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PrintPage(painter, page.size());
}

void CZelkaEditor2DView::OnFilePrint()
{
    // The shell's printer is shared across the run; without a document, CViewPrinting falls back
    // to one of its own.
    CViewPrinting::Print(this, m_Document ? m_Document->Shell().Printer() : nullptr,
                         m_Document ? m_Document->GetTitle() : QString(), [this](QPrinter& p) { Print(p); });
}

void CZelkaEditor2DView::OnFilePrintPreview()
{
    CViewPrinting::Preview(this, m_Document ? m_Document->Shell().Printer() : nullptr,
                           m_Document ? m_Document->GetTitle() : QString(), [this](QPrinter& p) { Print(p); });
}

void CZelkaEditor2DView::SetStatusMessage(const QString& text)
{
    if (m_Document)
        m_Document->Shell().ShowStatus(text);
}

QString CZelkaEditor2DView::ToolPrompt() const
{
    if (m_CurrentTool) {
        // The prompts of the tools' toolbar buttons.
        switch (m_CurrentTool->m_ToolType) {
        case 5:
            return "Edit Physical Points";
        case 4:
            return "Edit Road Edges";
        case 0:
            return "Edit Racing Line";
        case 3:
            return "Edit Overtaking Line";
        case 2:
            return "Edit Backmarker Line";
        case 1:
            return "Edit Boundary";
        default:
            break;
        }
    }
    // m_ZoomTool is 1 for zoom in and 2 for zoom out; 0 means no zoom tool.
    if (m_ZoomTool == 1)
        return "Click to zoom in on point or drag a zoom box.";
    if (m_ZoomTool == 2)
        return "Click to zoom out on point.";
    return QString();
}

bool CZelkaEditor2DView::viewportEvent(QEvent* event)
{
    // The prompt is refreshed only when the pointer enters, and only when there is one.
    if (event->type() == QEvent::Enter) {
        const QString prompt = ToolPrompt();
        if (!prompt.isEmpty())
            SetStatusMessage(prompt);
    }
    return CZoomView::viewportEvent(event);
}

void CZelkaEditor2DView::SetTool(std::unique_ptr<CTool> tool)
{
    // The old tool's open drag is closed, with a repaint, before it is destroyed.
    if (m_CurrentTool)
        m_CurrentTool->Drop();
    m_CurrentTool = std::move(tool);
    // The cursor changes at once to the new tool's cursor, or to the arrow when there is no tool.
    RefreshCursor();
}

QCursor CZelkaEditor2DView::IdleCursor() const
{
    return m_CurrentTool ? CToolCursor::ForTool(m_CurrentTool->m_ToolType) : QCursor(Qt::ArrowCursor);
}

void CZelkaEditor2DView::AddCommands()
{
    CCommandTable& table = CommandTable();
    // The zoom tools: a second press puts the tool down again.
    for (int tool : {1, 2}) {
        table.Add(
            tool == 1 ? ID_ZOOM_IN : ID_ZOOM_OUT,
            [this, tool] {
                // Choosing a zoom tool removes the edit tool first, so the two are never in use
                // together.
                SetTool(nullptr);
                if (m_ZoomTool == tool) {
                    SetZoomTool(0);
                    SetStatusMessage(QString());
                } else {
                    SetZoomTool(tool);
                    SetStatusMessage(ToolPrompt());
                }
            },
            [this, tool](CCmdUI& ui) { ui.SetCheck(m_ZoomTool == tool); });
    }
    table.Add(ID_ZOOM_RESET, [this] { ZoomToFit(); });
    // The plan always holds the whole track: Fit Track fits it as the
    // zoom reset does.
    table.Add(ID_FIT_TRACK, [this] { ZoomToFit(); });
    // The editing tools, each checked while it is the current one.
    struct Tool {
        int id;
        int type;
        std::function<std::unique_ptr<CTool>()> make;
    };
    // Each entry holds the command, the tool type its check compares against, and a factory for a
    // new tool.
    const Tool tools[] = {
        {ID_2D_TOOL_0, 5, [] { return std::make_unique<CPhysicalTool>(); }},
        {ID_2D_TOOL_1, 4, [] { return std::make_unique<CBestLineTool>(4, 0, 4); }},
        {ID_2D_TOOL_3, 0, [] { return std::make_unique<CBestLineTool>(0, 1, -1); }},
        {ID_2D_TOOL_4, 3, [] { return std::make_unique<CBestLineTool>(3, 2, -1); }},
        {ID_2D_TOOL_5, 2, [] { return std::make_unique<CBestLineTool>(2, 3, -1); }},
        {ID_2D_TOOL_6, 1, [] { return std::make_unique<CWallLineTool>(); }},
    };
    for (const Tool& t : tools) {
        table.Add(
            t.id, [this, make = t.make] { SetTool(make()); },
            [this, type = t.type](CCmdUI& ui) {
                // With no edit tool current, the check is left as it is instead of being cleared.
                ui.checkable = true;
                if (m_CurrentTool)
                    ui.SetCheck(m_CurrentTool->m_ToolType == type);
                else
                    ui.leaveCheck = true;
            });
    }
    table.Add(ID_2D_TOOL_2, [] { CEditorPrompts::Get().Message("Sorry not supported yet!"); });
    table.Add(
        ID_SHOW_NUMBERS,
        [this] {
            // The toggle does nothing without a keep file.
            if (m_Document && m_Document->m_Keep) {
                m_Document->m_Keep->m_ShowNumbers = !m_Document->m_Keep->m_ShowNumbers;
                m_Document->UpdateAllViews();
            }
        },
        [this](CCmdUI& ui) {
            if (m_Document && m_Document->m_Keep)
                ui.SetCheck(m_Document->m_Keep->m_ShowNumbers);
            else
                ui.leaveCheck = true;
        });
    table.Add(ID_FILE_PRINT, [this] { OnFilePrint(); });
    table.Add(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    // Another window of the same kind: a plan view.
    table.Add(ID_WINDOW_NEW, [this] {
        // The shell opens a second plan view on the same document.
        if (m_Document)
            m_Document->Shell().Open2DView(m_Document);
    });
}

unsigned CZelkaEditor2DView::KeyFlags(const QMouseEvent* event)
{
    // The window system's MK_ bits: left 1, right 2, shift 4, control 8,
    // middle 16.
    unsigned flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= 1;
    if (event->buttons() & Qt::RightButton)
        flags |= 2;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= 4;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= 8;
    if (event->buttons() & Qt::MiddleButton)
        flags |= 16;
    return flags;
}

void CZelkaEditor2DView::mousePressEvent(QMouseEvent* event)
{
    // The tool sees the press before the zoom view's own handling runs.
    if (event->button() == Qt::LeftButton && m_CurrentTool && m_Document) {
        const QPoint p = DeviceToLogical(event->position().toPoint());
        m_CurrentTool->OnButtonDown(m_Document, KeyFlags(event), p.x(), p.y());
    }
    CZoomView::mousePressEvent(event);
}

void CZelkaEditor2DView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_CurrentTool && m_Document) {
        const QPoint p = DeviceToLogical(event->position().toPoint());
        m_CurrentTool->OnButtonUp(m_Document, KeyFlags(event), p.x(), p.y());
    }
    CZoomView::mouseReleaseEvent(event);
}

void CZelkaEditor2DView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves go to the tool whatever buttons are held; the tool moves a point only during its own
    // drag.
    if (m_CurrentTool && m_Document) {
        const QPoint p = DeviceToLogical(event->position().toPoint());
        m_CurrentTool->OnMove(m_Document, KeyFlags(event), p.x(), p.y());
    }
    CZoomView::mouseMoveEvent(event);
}

void CZelkaEditor2DView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_CurrentTool && m_Document) {
        const QPoint p = DeviceToLogical(event->position().toPoint());
        // The point editor takes the button's release: the double click
        // ends there, without the press that would start a drag.
        if (m_CurrentTool->OnDoubleClick(m_Document, KeyFlags(event), p.x(), p.y())) {
            event->accept();
            return;
        }
    }
    CZoomView::mouseDoubleClickEvent(event);
}
