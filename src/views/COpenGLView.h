#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSize>

// Base of the views that draw with OpenGL: one context per view (shared
// with the other views, so textures survive re-docking), a perspective
// projection, the camera's three rotation angles and the state of a
// left-button drag.
class COpenGLView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit COpenGLView(QWidget* parent = nullptr);

    double m_FieldOfView = 45.0;
    double m_RotationX = -70.0;
    double m_RotationY = 0.0;
    double m_RotationZ = 140.0;
    QPoint m_LastPoint;
    int m_LeftButtonDown = 0;
    int m_ModifierDrag = 0;

    // Frames drawn so far.
    int FramesDrawn() const { return m_Frames; }

    // The scene as the view shows it, drawn off screen into a picture of
    // the given size (the projection follows its aspect ratio; lines are
    // widened by whole pixels as the picture is larger than the view). Null
    // when the view has no OpenGL context yet or the picture cannot be made.
    QImage RenderImage(QSize size);

protected:
    // Applies the camera transform to the model-view matrix.
    virtual void OpenGLSetCamera();
    // Draws the scene.
    virtual void OpenGLDrawScene() = 0;

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int PixelWidth() const;
    int PixelHeight() const;

private:
    // One frame into the bound framebuffer, w x h pixels.
    void RenderFrame(int w, int h);

    int m_Frames = 0;
};
