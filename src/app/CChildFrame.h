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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CDocument* m_Document;
    QWidget* m_View;
};
