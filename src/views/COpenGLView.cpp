#include "COpenGLView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QMouseEvent>
#include <QPalette>

COpenGLView::COpenGLView(QWidget* parent) : QOpenGLWidget(parent)
{
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::StrongFocus);
}

int COpenGLView::PixelWidth() const { return static_cast<int>(width() * devicePixelRatioF()); }
int COpenGLView::PixelHeight() const { return static_cast<int>(height() * devicePixelRatioF()); }

void COpenGLView::initializeGL()
{
    QColor c = palette().color(QPalette::Base);
    glClearColor(c.redF(), c.greenF(), c.blueF(), 1.0f);
}

void COpenGLView::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_FieldOfView, h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h, 0.3, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void COpenGLView::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    const int w = PixelWidth(), h = PixelHeight();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_FieldOfView, h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h, 0.3, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    OpenGLSetCamera();
    OpenGLDrawScene();
    glPopMatrix();
    ++m_Frames;
}

void COpenGLView::OpenGLSetCamera()
{
    glRotated(m_RotationX, 1, 0, 0);
    glRotated(m_RotationY, 0, 1, 0);
    glRotated(m_RotationZ, 0, 0, 1);
}

void COpenGLView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_LeftButtonDown = 1;
        m_LastPoint = event->position().toPoint();
        m_ModifierDrag = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ? 1 : 0;
    }
    QOpenGLWidget::mousePressEvent(event);
}

void COpenGLView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_LeftButtonDown = 0;
        m_ModifierDrag = 0;
        update();
    }
    QOpenGLWidget::mouseReleaseEvent(event);
}
