/*
 * Shows a track document in OpenGL. The camera is moved back by the document's view distance and
 * turned by the view's rotation about a centre point. It then draws the document's scene, or only
 * the keep box while the left button drags with the rotation box on, followed by the axes and the
 * selected point. A fit stores a centre worked out from the track's box, together with the look
 * point it was made for. FitHolds lets OpenGLSetCamera, LookCentre and MakeCamera use that centre
 * only while the track's look point still equals the stored one. Commands go into the command
 * table at construction, and only when a document is given.
 */
#include "CZelkaEditorView.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CCamera.h"
#include "CCommandIds.h"
#include "CEditorPrompts.h"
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
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPrinter>

namespace {
// The largest side of the picture drawn for a printed page.
const int kLargestPrintPicture = 4096;
} // namespace

CZelkaEditorView::CZelkaEditorView(CZelkaEditorDoc* document, QWidget* parent)
    : COpenGLView(parent), m_Document(document), m_Renderers(std::make_unique<CSceneRenderers>())
{
    // With tracking off, move events arrive only while a button is held, which is all the drag
    // rotation needs.
    setMouseTracking(false);
    // The command lambdas dereference the document pointer without a check, so they are added only
    // when it is not null.
    if (m_Document)
        AddCommands();
}

CZelkaEditorView::~CZelkaEditorView()
{
    // The renderers are cleared with the widget's GL context current, and only when the widget has
    // a context.
    if (context()) {
        makeCurrent();
        m_Renderers->Clear();
        doneCurrent();
    }
}

void CZelkaEditorView::OpenGLSetCamera()
{
    // This is the first transform, so it is applied to vertices last: the scene is rotated about
    // the origin and then pushed down -Z, by 100 when there is no document.
    glTranslated(0.0, 0.0, -(m_Document ? m_Document->m_ViewDistance : 100.0));
    COpenGLView::OpenGLSetCamera();
    // The track's drawing moves by minus its look point; a fitted view
    // turns about its own centre instead.
    if (FitHolds())
        glTranslated(m_FitLook[0] - m_FitCentre[0], m_FitLook[1] - m_FitCentre[1], m_FitLook[2] - m_FitCentre[2]);
}

bool CZelkaEditorView::FitHolds() const
{
    if (!m_Fitted || !m_Document || !m_Document->m_Track)
        return false;
    const CBfp& t = *m_Document->m_Track;
    // The doubles are compared exactly, so any change to the look point drops the fit and the view
    // turns about the look point again.
    return t.m_LookX == m_FitLook[0] && t.m_LookY == m_FitLook[1] && t.m_LookZ == m_FitLook[2];
}

void CZelkaEditorView::LookCentre(double& x, double& y, double& z) const
{
    // When there is no fit that holds and no track, the centre is the origin.
    x = y = z = 0.0;
    if (FitHolds()) {
        x = m_FitCentre[0];
        y = m_FitCentre[1];
        z = m_FitCentre[2];
    } else if (m_Document && m_Document->m_Track) {
        x = m_Document->m_Track->m_LookX;
        y = m_Document->m_Track->m_LookY;
        z = m_Document->m_Track->m_LookZ;
    }
}

bool CZelkaEditorView::TrackBox(double min[3], double max[3]) const
{
    if (!m_Document)
        return false;
    if (const CBfpKeep* keep = m_Document->m_Keep.get()) {
        const CVertex& a = keep->m_Minimum;
        const CVertex& b = keep->m_Maximum;
        // The keep box is used only when its maximum exceeds its minimum on X or Y. A box from
        // (0,0,0) to (0,0,5) falls through to the models.
        if (b.m_X > a.m_X || b.m_Y > a.m_Y) {
            min[0] = a.m_X, min[1] = a.m_Y, min[2] = a.m_Z;
            max[0] = b.m_X, max[1] = b.m_Y, max[2] = b.m_Z;
            return true;
        }
    }
    // No keep data: the models' vertices where their blocks place them.
    bool any = false;
    CZelkaEditorDoc::PointKinds models;
    models.models = true;
    // Each model vertex is offset by its block's position, when it has a block, before it widens
    // the box.
    m_Document->ForEachPoint(models, [&](CVertex* p, const CM3dInfo* block) {
        const double v[3] = {p->m_X + (block ? block->GetX() : 0.0), p->m_Y + (block ? block->GetY() : 0.0),
                             p->m_Z + (block ? block->GetZ() : 0.0)};
        for (int i = 0; i < 3; ++i) {
            // The first point seeds both min and max, so the unwritten arrays are never compared.
            min[i] = any ? std::min(min[i], v[i]) : v[i];
            max[i] = any ? std::max(max[i], v[i]) : v[i];
        }
        any = true;
        return true;
    });
    // The result is false when the document has no model points, and min and max are then left
    // unwritten.
    return any;
}

void CZelkaEditorView::FitTrack()
{
    double min[3], max[3];
    // Without a box nothing changes, so an earlier fit stays in force.
    if (!m_Document || !TrackBox(min, max))
        return;
    for (int i = 0; i < 3; ++i)
        m_FitCentre[i] = (min[i] + max[i]) / 2.0;
    if (m_Document->m_Track) {
        m_FitLook[0] = m_Document->m_Track->m_LookX;
        m_FitLook[1] = m_Document->m_Track->m_LookY;
        m_FitLook[2] = m_Document->m_Track->m_LookZ;
    }
    // Without a track the centre is still written, but the fit is not marked, so FitHolds stays
    // false.
    m_Fitted = m_Document->m_Track != nullptr;
    // The sphere round the box fits the narrower of the two fields of view.
    const double radius =
        std::max(1.0, 0.5 * std::sqrt((max[0] - min[0]) * (max[0] - min[0]) + (max[1] - min[1]) * (max[1] - min[1]) +
                                      (max[2] - min[2]) * (max[2] - min[2])));
    const double pi = 3.14159265358979323846;
    // The half field of view in radians. "across" is the matching horizontal half angle for the
    // aspect ratio. Example: a 60 degree field at aspect 1.5 gives 30 and about 40.9 degrees, and
    // 30 is used.
    const double half = m_FieldOfView / 2.0 * pi / 180.0;
    const double aspect = height() > 0 ? static_cast<double>(width()) / height() : 1.0;
    const double across = std::atan(std::tan(half) * aspect);
    // The sphere's radius is half the box diagonal, and at least 1. A box of 100 by 100 by 0 gives
    // a radius of 70.7, and at 30 degrees the distance is 70.7 / 0.5 = 141.4.
    const double distance = radius / std::sin(std::min(half, across));
    // The far plane must still hold the far side of the track.
    m_Document->m_ViewDistance = std::min(distance, CCamera::kFar - radius);
    update();
}

void CZelkaEditorView::OpenGLDrawScene()
{
    glPushMatrix();
    if (m_Document) {
        const CBfpKeep* keep = m_Document->m_Keep.get();
        // While dragging with the rotation box on and keep data present, the keep box outline is
        // drawn instead of the document's scene.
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
    // The push and pop keep any transforms made while drawing from reaching later frames.
    glPopMatrix();
}

CCamera CZelkaEditorView::MakeCamera(int w, int h) const
{
    CCamera camera;
    camera.SetViewport(w, h);
    // The distance fallback, rotation and centre are the same as in OpenGLSetCamera, so a pick
    // uses the transform the picture was drawn with.
    camera.SetDistance(m_Document ? m_Document->m_ViewDistance : 100.0);
    camera.SetRotation(m_RotationX, m_RotationY, m_RotationZ);
    double x, y, z;
    LookCentre(x, y, z);
    camera.SetLookPoint(x, y, z);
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
    // A Ctrl+left press picks first and then still goes to the base class below.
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
        // Vertical movement turns about X. Horizontal movement turns about Z during a modifier
        // drag and about Y otherwise, one unit per pixel.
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

void CZelkaEditorView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Turns are added up, and each full 120 (one notch) runs one zoom command. Example: +60 then
    // +90 makes 150, which gives one zoom in and leaves 30.
    m_WheelRest += event->angleDelta().y();
    for (; m_WheelRest >= 120; m_WheelRest -= 120)
        OnCommand(ID_ZOOM_IN);
    for (; m_WheelRest <= -120; m_WheelRest += 120)
        OnCommand(ID_ZOOM_OUT);
}

void CZelkaEditorView::Print(QPrinter& printer)
{
    QPainter painter(&printer);
    if (!painter.isActive()) {
        CEditorPrompts::Get().Message("Printing failed: the printer could not be started.");
        return;
    }
    // The page's printable area in device pixels.
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // The picture keeps the view's proportions and is drawn at twice the
    // view's size, so that it stays sharp on paper, as far as the page and
    // the OpenGL limits allow.
    QSize size = QSize(PixelWidth(), PixelHeight()) * 2;
    // The picture is bounded by the page on each side with its ratio kept. Example: an 800x600
    // view doubles to 1600x1200, and on a 1000x1400 page it becomes 1000x750.
    size = size.scaled(size.boundedTo(page), Qt::KeepAspectRatio);
    // The longer side is then capped at 4096, again with the ratio kept.
    if (size.width() > kLargestPrintPicture || size.height() > kLargestPrintPicture)
        size.scale(kLargestPrintPicture, kLargestPrintPicture, Qt::KeepAspectRatio);
    const QImage picture = RenderImage(size);
    if (picture.isNull()) {
        CEditorPrompts::Get().Message("The 3D view could not be drawn for printing.");
        return;
    }
    const QSize fitted = picture.size().scaled(page, Qt::KeepAspectRatio);
    // The image is centred across the page and placed at its top.
    const QRect target(QPoint((page.width() - fitted.width()) / 2, 0), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

void CZelkaEditorView::AddCommands()
{
    CCommandTable& table = CommandTable();
    CZelkaEditorDoc* doc = m_Document;
    // Zoom writes the document's distance but repaints only this view. In goes 0.9 times the
    // distance, out 1.1 times, and reset sets 100.
    auto zoom = [this, doc](double distance) {
        doc->m_ViewDistance = distance;
        update();
    };
    table.Add(ID_ZOOM_IN, [zoom, doc] { zoom(doc->m_ViewDistance * 0.9); });
    table.Add(ID_ZOOM_OUT, [zoom, doc] { zoom(doc->m_ViewDistance * 1.1); });
    table.Add(ID_ZOOM_RESET, [zoom] { zoom(100.0); });
    table.Add(ID_FIT_TRACK, [this] { FitTrack(); });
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
    // The rotation box setting belongs to this view alone.
    table.Add(
        ID_ROTATION_BOX, [this] { m_RotationBox = !m_RotationBox; },
        [this](CCmdUI& ui) { ui.SetCheck(m_RotationBox); });
    // Print and preview both use Print as the page painter.
    table.Add(ID_FILE_PRINT, [this, doc] {
        CViewPrinting::Print(this, doc->Shell().Printer(), doc->GetTitle(), [this](QPrinter& p) { Print(p); });
    });
    table.Add(ID_FILE_PRINT_PREVIEW, [this, doc] {
        CViewPrinting::Preview(this, doc->Shell().Printer(), doc->GetTitle(), [this](QPrinter& p) { Print(p); });
    });
}
