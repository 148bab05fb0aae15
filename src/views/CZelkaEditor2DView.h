#pragma once

#include "CCmdUI.h"
#include "CPlanLayers.h"
#include "CZoomView.h"

#include <memory>

class CTool;
class CZelkaEditorDoc;
class QPrinter;

// The plan (top-down) view of a track document: a 2000 x 2000 logical
// area with the plan origin at (1000, 1000), the centre cross, the
// document's plan drawing, and one editing tool at a time that gets the
// mouse in logical units.
class CZelkaEditor2DView : public CZoomView, public CCommandTarget {
    Q_OBJECT
public:
    explicit CZelkaEditor2DView(CZelkaEditorDoc* document, QWidget* parent = nullptr);
    ~CZelkaEditor2DView() override;

    CZelkaEditorDoc* Document() const { return m_Document; }
    CTool* CurrentTool() const { return m_CurrentTool.get(); }

    // Sets the zoom sizes, the document's plan origin, and fits the whole
    // drawing into the window.
    void OnInitialUpdate();
    bool IsInitialised() const { return m_Initialised; }

    // Prints the plan onto the printer's pages (one page).
    void Print(QPrinter& printer);
    // File > Print... and File > Print Preview.
    void OnFilePrint();
    void OnFilePrintPreview();

    // Repaints done, for tests and measuring.
    int PaintCount() const { return m_Paints; }
    // The pictures kept between repaints.
    CPlanLayers& Layers() { return m_Layers; }

protected:
    void OnDraw(QPainter& painter, const CPlanMapping& mapping) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The current tool's cursor.
    QCursor IdleCursor() const override;
    // The pointer coming over the plan brings back the prompt of the tool
    // in use (the toolbar's own prompts clear the status bar on the way).
    bool viewportEvent(QEvent* event) override;

private:
    void SetStatusMessage(const QString& text);

public:
    // What the status bar says while the pointer is over the plan: the
    // edit tool's prompt, else the zoom tool's; empty without either.
    QString ToolPrompt() const;

private:
    void AddCommands();
    // Makes tool current; the one before is dropped.
    void SetTool(std::unique_ptr<CTool> tool);
    static unsigned KeyFlags(const QMouseEvent* event);

    CZelkaEditorDoc* m_Document;
    std::unique_ptr<CTool> m_CurrentTool;
    bool m_Initialised = false;
    int m_Paints = 0;
    CPlanLayers m_Layers;
    bool m_OnScreen = false;
};
