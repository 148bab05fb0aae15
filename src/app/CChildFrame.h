#pragma once

#include <QMdiSubWindow>

class CDocument;

// The window of one view of a document inside the main frame.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CDocument* document, QWidget* view);
    ~CChildFrame() override;

    CDocument* Document() const { return m_Document; }
    QWidget* View() const { return m_View; }
    void UpdateTitle();
    // "Save changes to ...?" when document is modified: Save saves it,
    // Discard lets it go; false when the close is off (Cancel, or the save
    // failed).
    static bool AskToSave(CDocument* document);
    // Closes the window without the question (the main frame has asked).
    bool CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // No other window of the document stays open.
    bool IsLastOpenWindow() const;

    CDocument* m_Document;
    bool m_Closing = false;
    bool m_NoQuestion = false;
    QWidget* m_View;
};
