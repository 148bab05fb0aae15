#pragma once

#include <QMdiSubWindow>

class CDocument;
class IFrameHost;

// The window of one view of a document inside the main frame.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CDocument* document, QWidget* view, IFrameHost& host);
    ~CChildFrame() override;

    CDocument* Document() const { return m_Document; }
    QWidget* View() const { return m_View; }
    void UpdateTitle();
    // Closes the window without the question (the main frame has asked).
    bool CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // No other window of the document stays open.
    bool IsLastOpenWindow() const;

    CDocument* m_Document;
    IFrameHost& m_Host;
    bool m_Closing = false;
    bool m_NoQuestion = false;
    QWidget* m_View;
};
