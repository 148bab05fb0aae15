/*
 * Sets up a fixed-function OpenGL view. It takes the clear colour from the palette's base and
 * builds a perspective projection from the field of view, with near 0.3 and far 20000. The
 * camera's three rotations are applied before the subclass draws the scene. paintGL and
 * RenderImage both go through RenderFrame, which resets the projection, viewport and depth state
 * each time, so the same scene can go to the screen or to an off-screen framebuffer of another
 * size. The mouse handlers record only the left-button drag state and pass events on.
 */
#include "COpenGLView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPalette>

#include <algorithm>

COpenGLView::COpenGLView(QWidget* parent) : QOpenGLWidget(parent)
{
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::StrongFocus);
}

// These sizes are in device pixels, as the framebuffer is on high-density screens; the fraction is
// truncated.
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
    // A zero height uses w as the aspect ratio instead of dividing by zero.
    gluPerspective(m_FieldOfView, h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h, 0.3, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void COpenGLView::paintGL()
{
    RenderFrame(PixelWidth(), PixelHeight());
    ++m_Frames;
}

QImage COpenGLView::RenderImage(QSize size)
{
    if (!context() || size.isEmpty())
        return QImage();
    makeCurrent();
    GLint viewport[2] = {0, 0}, texture = 0;
    // The size limit is the smaller of the maximum viewport and texture size in each direction;
    // larger requests give a null image.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    QImage image;
    if (size.width() <= std::min(viewport[0], texture) && size.height() <= std::min(viewport[1], texture)) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        QOpenGLFramebufferObject target(size, format);
        if (target.isValid() && target.bind()) {
            // Lines as thick, for the size of the picture, as on screen.
            const int shown = std::max(1, PixelWidth());
            // The width is size.width()/shown rounded: a 1920-pixel picture of an 800-pixel view
            // gives (1920+400)/800 = 2.
            glLineWidth(static_cast<GLfloat>(std::max(1, (size.width() + shown / 2) / shown)));
            RenderFrame(size.width(), size.height());
            // Set back to 1 so the next on-screen frame is not drawn thick.
            glLineWidth(1.0f);
            image = target.toImage();
            target.release();
        }
    }
    // Reached on every path after makeCurrent, including a failed size check.
    doneCurrent();
    return image;
}

void COpenGLView::RenderFrame(int w, int h)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_FieldOfView, h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h, 0.3, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The push and pop leave the identity model-view matrix after the scene, whatever the camera
    // and scene multiply in.
    glPushMatrix();
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    OpenGLSetCamera();
    OpenGLDrawScene();
    glPopMatrix();
}

void COpenGLView::OpenGLSetCamera()
{
    // With X applied first in call order, vertices are turned about Z first, then Y, then X.
    glRotated(m_RotationX, 1, 0, 0);
    glRotated(m_RotationY, 0, 1, 0);
    glRotated(m_RotationZ, 0, 0, 1);
}

void COpenGLView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_LeftButtonDown = 1;
        m_LastPoint = event->position().toPoint();
        // Control or Shift held at press time marks the drag as a modifier drag until release.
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
