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

    // Fit Track: looks at the centre of the track's box (the keep file's
    // bounds, else the models') from a distance that shows all of it. The
    // track's look point is data and stays; the view keeps its own centre
    // until the look point changes.
    void FitTrack();
    // The box FitTrack frames; false when the document has no points.
    bool TrackBox(double min[3], double max[3]) const;
    // The point the camera turns about: the fitted centre, else the
    // track's look point.
    void LookCentre(double& x, double& y, double& z) const;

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
    // One notch of the wheel is one zoom in (away from the user) or out.
    void wheelEvent(QWheelEvent* event) override;

private:
    void AddCommands();
    // Whether the fitted centre still holds: it was made for the look
    // point the track has now.
    bool FitHolds() const;

    bool m_Fitted = false;
    double m_FitCentre[3] = {0, 0, 0};
    double m_FitLook[3] = {0, 0, 0};
    int m_WheelRest = 0;

    CZelkaEditorDoc* m_Document;
    std::unique_ptr<CSceneRenderers> m_Renderers;
};
