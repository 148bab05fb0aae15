#include "CZelkaEditorView.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CCoreServices.h"
#include "CDialogRunner.h"
#include "CPointEditorSpecial.h"
#include "CSceneDecor.h"
#include "CSceneRenderers.h"
#include "CVertex.h"
#include "CViewPrinting.h"
#include "CZelkaEditorDoc.h"
#include "IPrompts.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

namespace {
// The largest side of the picture drawn for a printed page.
const int kLargestPrintPicture = 4096;
} // namespace

CZelkaEditorView::CZelkaEditorView(CZelkaEditorDoc* document, QWidget* parent)
    : COpenGLView(parent), m_Document(document), m_Renderers(std::make_unique<CSceneRenderers>())
{
    setMouseTracking(false);
    if (m_Document)
        AddCommands();
}

CZelkaEditorView::~CZelkaEditorView()
{
    if (context()) {
        makeCurrent();
        m_Renderers->Clear();
        doneCurrent();
    }
}

void CZelkaEditorView::OpenGLSetCamera()
{
    glTranslated(0.0, 0.0, -(m_Document ? m_Document->m_ViewDistance : 100.0));
    COpenGLView::OpenGLSetCamera();
}

void CZelkaEditorView::OpenGLDrawScene()
{
    glPushMatrix();
    if (m_Document) {
        const CBfpKeep* keep = m_Document->m_Keep.get();
        if (m_LeftButtonDown && keep && m_RotationBox) {
            CSceneDecor::DrawBox(keep->m_Minimum.m_X, keep->m_Minimum.m_Y, keep->m_Minimum.m_Z, keep->m_Maximum.m_X,
                                 keep->m_Maximum.m_Y, keep->m_Maximum.m_Z);
        } else {
            m_Document->Draw(*m_Renderers);
        }
    }
    CSceneDecor::DrawAxes();
    if (m_Document && m_Document->m_SelectedPoint) {
        const CVertex* p = m_Document->m_SelectedPoint;
        CSceneDecor::DrawSelectedPoint(m_Document->m_SelectedX, m_Document->m_SelectedY, m_Document->m_SelectedZ,
                                       p->m_X, p->m_Y, p->m_Z);
    }
    glPopMatrix();
}

CCamera CZelkaEditorView::MakeCamera(int w, int h) const
{
    CCamera camera;
    camera.SetViewport(w, h);
    camera.SetDistance(m_Document ? m_Document->m_ViewDistance : 100.0);
    camera.SetRotation(m_RotationX, m_RotationY, m_RotationZ);
    if (m_Document && m_Document->m_Track)
        camera.SetLookPoint(m_Document->m_Track->m_LookX, m_Document->m_Track->m_LookY, m_Document->m_Track->m_LookZ);
    return camera;
}

void CZelkaEditorView::Pick(int x, int y)
{
    if (!m_Document)
        return;
    m_Document->PickPoint(MakeCamera(width(), height()), x, y);
}

void CZelkaEditorView::EditSelectedPoint()
{
    if (m_Document)
        CPointEditorSpecial::EditSelectedPoint(*m_Document, this);
}

void CZelkaEditorView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && m_Document) {
        QPoint p = event->position().toPoint();
        Pick(p.x(), p.y());
    }
    COpenGLView::mousePressEvent(event);
}

void CZelkaEditorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_LeftButtonDown) {
        QPoint p = event->position().toPoint();
        int dx = p.x() - m_LastPoint.x(), dy = p.y() - m_LastPoint.y();
        m_LastPoint = p;
        m_RotationX += dy;
        if (m_ModifierDrag)
            m_RotationZ += dx;
        else
            m_RotationY += dx;
        update();
    }
    COpenGLView::mouseMoveEvent(event);
}

void CZelkaEditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_Document && m_Document->m_SelectedPoint) {
        EditSelectedPoint();
        // The editor took the button's release: whatever the answer, no
        // drag goes on.
        m_LeftButtonDown = 0;
        m_ModifierDrag = 0;
        update();
        event->accept();
        return;
    }
    COpenGLView::mouseDoubleClickEvent(event);
}

void CZelkaEditorView::Print(QPrinter& printer)
{
    QPainter painter(&printer);
    if (!painter.isActive()) {
        CCoreServices::Prompts().Message("Printing failed: the printer could not be started.");
        return;
    }
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // The picture keeps the view's proportions and is drawn at twice the
    // view's size, so that it stays sharp on paper, as far as the page and
    // the OpenGL limits allow.
    QSize size = QSize(PixelWidth(), PixelHeight()) * 2;
    size = size.scaled(size.boundedTo(page), Qt::KeepAspectRatio);
    if (size.width() > kLargestPrintPicture || size.height() > kLargestPrintPicture)
        size.scale(kLargestPrintPicture, kLargestPrintPicture, Qt::KeepAspectRatio);
    const QImage picture = RenderImage(size);
    if (picture.isNull()) {
        CCoreServices::Prompts().Message("The 3D view could not be drawn for printing.");
        return;
    }
    const QSize fitted = picture.size().scaled(page, Qt::KeepAspectRatio);
    const QRect target(QPoint((page.width() - fitted.width()) / 2, 0), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

void CZelkaEditorView::AddCommands()
{
    CCommandTable& table = CommandTable();
    CZelkaEditorDoc* doc = m_Document;
    auto zoom = [this, doc](double distance) {
        doc->m_ViewDistance = distance;
        update();
    };
    table.Add(ID_ZOOM_IN, [zoom, doc] { zoom(doc->m_ViewDistance * 0.9); });
    table.Add(ID_ZOOM_OUT, [zoom, doc] { zoom(doc->m_ViewDistance * 1.1); });
    table.Add(ID_ZOOM_RESET, [zoom] { zoom(100.0); });
    // The document's display switches, shared by all its views.
    for (auto [id, flag] : {std::pair{ID_FILL_POLYGONS, &doc->m_FillPolygons},
                            std::pair{ID_SHOW_POINTS, &doc->m_ShowPoints}, std::pair{ID_SHOW_GRID, &doc->m_ShowGrid}}) {
        table.Add(
            id,
            [doc, flag = flag] {
                *flag = !*flag;
                doc->UpdateAllViews();
            },
            [flag = flag](CCmdUI& ui) { ui.SetCheck(*flag != 0); });
    }
    table.Add(
        ID_ROTATION_BOX, [this] { m_RotationBox = !m_RotationBox; },
        [this](CCmdUI& ui) { ui.SetCheck(m_RotationBox); });
    table.Add(ID_FILE_PRINT, [this, doc] {
        CViewPrinting::Print(this, doc->Shell().Printer(), doc->GetTitle(), [this](QPrinter& p) { Print(p); });
    });
    table.Add(ID_FILE_PRINT_PREVIEW, [this, doc] {
        CViewPrinting::Preview(this, doc->Shell().Printer(), doc->GetTitle(), [this](QPrinter& p) { Print(p); });
    });
}
