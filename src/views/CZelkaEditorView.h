#pragma once

#include "CCmdUI.h"
#include "COpenGLView.h"

#include <memory>

class CCamera;
class CSceneRenderers;
class CZelkaEditorDoc;
class QPrinter;

// The 3D view of a track document: camera, scene, drag rotation, zoom,
// Ctrl+click picking and the double click that edits the picked point.
class CZelkaEditorView : public COpenGLView, public CCommandTarget {
    Q_OBJECT
public:
    explicit CZelkaEditorView(CZelkaEditorDoc* document, QWidget* parent = nullptr);
    ~CZelkaEditorView() override;

    CZelkaEditorDoc* Document() const { return m_Document; }
    bool m_RotationBox = true;

    // The transform the track is drawn with, for a client area of w x h.
    CCamera MakeCamera(int w, int h) const;
    // Ctrl+click at (x, y) in client pixels.
    void Pick(int x, int y);
    // The double click: the "Points Editor" on the selected point.
    void EditSelectedPoint();

    // Prints the picture the view shows onto one page, as large as the
    // page allows with its proportions kept.
    void Print(QPrinter& printer);

    CSceneRenderers& Renderers() { return *m_Renderers; }

protected:
    void OpenGLSetCamera() override;
    void OpenGLDrawScene() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AddCommands();

    CZelkaEditorDoc* m_Document;
    std::unique_ptr<CSceneRenderers> m_Renderers;
};
