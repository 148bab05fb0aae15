#include "CChildFrame.h"

#include "CDocument.h"
#include "CZelkaEditorApp.h"

#include <QCloseEvent>
#include <QMessageBox>

CChildFrame::CChildFrame(CDocument* document, QWidget* view) : m_Document(document), m_View(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    document->AddView(view);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
        app->ViewClosed(m_Document, m_View);
}

void CChildFrame::UpdateTitle()
{
    QString title = m_Document->GetTitle();
    const QList<QWidget*>& views = m_Document->GetViews();
    if (views.size() > 1)
        title += QString(":%1").arg(views.indexOf(m_View) + 1);
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_Document->GetViews().size() == 1 && m_Document->IsModified()) {
        auto answer = QMessageBox::question(this, "ZelkaEditor",
                                            QString("Save changes to %1?").arg(m_Document->GetTitle()),
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes &&
            !CZelkaEditorApp::Instance()->SaveDocument(m_Document, m_Document->GetPathName())) {
            event->ignore();
            return;
        }
    }
    QMdiSubWindow::closeEvent(event);
}
