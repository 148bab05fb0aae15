#include "CZelkaEditor2DView.h"

#include "CBestLineTool.h"
#include "CBfpKeep.h"
#include "CCommandIds.h"
#include "CPhysicalTool.h"
#include "CCoreServices.h"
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
}

CZelkaEditor2DView::~CZelkaEditor2DView() = default;

void CZelkaEditor2DView::OnInitialUpdate()
{
    m_Initialised = true;
    SetZoomSizes(QSize(2000, 2000));
    if (m_Document) {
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

void CZelkaEditor2DView::OnDraw(QPainter& painter, const CPlanMapping& mapping)
{
    ++m_Paints;
    CQtPainter2D out(painter, mapping);
    const int x0 = m_Document ? m_Document->m_X0 : 1000, y0 = m_Document ? m_Document->m_Y0 : 1000;
    out.Line(CPen2D{}, x0 - 1000, y0, x0 + 1000, y0);
    out.Line(CPen2D{}, x0, y0 - 1000, x0, y0 + 1000);
    if (m_Document)
        m_Document->Draw2D(out);
}

void CZelkaEditor2DView::Print(QPrinter& printer)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PrintPage(painter, page.size());
}

void CZelkaEditor2DView::OnFilePrint()
{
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

void CZelkaEditor2DView::SetTool(std::unique_ptr<CTool> tool)
{
    if (m_CurrentTool)
        m_CurrentTool->Drop();
    m_CurrentTool = std::move(tool);
}

bool CZelkaEditor2DView::OnCommand(int id)
{
    switch (id) {
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT: {
        const int tool = id == ID_ZOOM_IN ? 1 : 2;
        SetTool(nullptr);
        if (m_ZoomTool == tool) {
            SetZoomTool(0);
            SetStatusMessage(QString());
        } else {
            SetZoomTool(tool);
            SetStatusMessage(tool == 1 ? "Click to zoom in on point or drag a zoom box." : "Click to zoom out on point.");
        }
        return true;
    }
    case ID_ZOOM_RESET: ZoomToFit(); return true;
    case ID_2D_TOOL_0: SetTool(std::make_unique<CPhysicalTool>()); return true;
    case ID_2D_TOOL_1: SetTool(std::make_unique<CBestLineTool>(4, 0, 4)); return true;
    case ID_2D_TOOL_2: CCoreServices::Prompts().Message("Sorry not supported yet!"); return true;
    case ID_2D_TOOL_3: SetTool(std::make_unique<CBestLineTool>(0, 1, -1)); return true;
    case ID_2D_TOOL_4: SetTool(std::make_unique<CBestLineTool>(3, 2, -1)); return true;
    case ID_2D_TOOL_5: SetTool(std::make_unique<CBestLineTool>(2, 3, -1)); return true;
    case ID_2D_TOOL_6: SetTool(std::make_unique<CWallLineTool>()); return true;
    case ID_SHOW_NUMBERS:
        if (m_Document && m_Document->m_Keep) {
            m_Document->m_Keep->m_ShowNumbers = !m_Document->m_Keep->m_ShowNumbers;
            m_Document->UpdateAllViews();
        }
        return true;
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    case ID_WINDOW_NEW:
        // Another window of the same kind: a plan view.
        if (m_Document)
            m_Document->Shell().Open2DView(m_Document);
        return true;
    default: return false;
    }
}

bool CZelkaEditor2DView::OnUpdateCommand(int id, CCmdUI& ui)
{
    auto toolCheck = [this, &ui](int type) {
        ui.checkable = true;
        if (m_CurrentTool)
            ui.SetCheck(m_CurrentTool->m_ToolType == type);
        else
            ui.leaveCheck = true;
    };
    switch (id) {
    case ID_ZOOM_IN: ui.SetCheck(m_ZoomTool == 1); return true;
    case ID_ZOOM_OUT: ui.SetCheck(m_ZoomTool == 2); return true;
    case ID_ZOOM_RESET:
    case ID_2D_TOOL_2:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_WINDOW_NEW: return true;
    case ID_2D_TOOL_0: toolCheck(5); return true;
    case ID_2D_TOOL_1: toolCheck(4); return true;
    case ID_2D_TOOL_3: toolCheck(0); return true;
    case ID_2D_TOOL_4: toolCheck(3); return true;
    case ID_2D_TOOL_5: toolCheck(2); return true;
    case ID_2D_TOOL_6: toolCheck(1); return true;
    case ID_SHOW_NUMBERS:
        if (m_Document && m_Document->m_Keep)
            ui.SetCheck(m_Document->m_Keep->m_ShowNumbers);
        else
            ui.leaveCheck = true;
        return true;
    default: return false;
    }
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
