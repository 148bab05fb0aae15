#include "CChildFrame.h"

#include "CDialogRunner.h"
#include "CDocument.h"
#include "CIconFactory.h"
#include "CMainFrame.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"

#include <QCloseEvent>
#include <QMessageBox>

CChildFrame::CChildFrame(CDocument* document, QWidget* view) : m_Document(document), m_View(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The editor's own icon in the window's corner (a sub-window shows
    // Qt's logo otherwise).
    setWindowIcon(CIconFactory::AppIcon());
    setWidget(view);
    document->AddView(view);
    connect(document, &CDocument::ModifiedChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    // The view goes first: closing the document's last window ends the
    // document, and a view (a plan tool in the middle of a drag, say) must
    // not outlive it.
    delete widget();
    if (CZelkaEditorApp* app = CZelkaEditorApp::Instance())
        app->ViewClosed(m_Document, m_View);
}

void CChildFrame::UpdateTitle()
{
    QString title = m_Document->GetTitleWithMarker();
    const QList<QWidget*>& views = m_Document->GetViews();
    if (views.size() > 1)
        title += QString(":%1").arg(views.indexOf(m_View) + 1);
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The last window of a modified document asks first. Closed windows
    // are deleted later: they no longer count as open.
    if (!m_NoQuestion && IsLastOpenWindow() && !AskToSave(m_Document)) {
        event->ignore();
        return;
    }
    m_Closing = true;
    QMdiSubWindow::closeEvent(event);
}

bool CChildFrame::IsLastOpenWindow() const
{
    for (QWidget* view : m_Document->GetViews()) {
        auto* frame = qobject_cast<CChildFrame*>(view->parentWidget());
        if (frame && frame != this && !frame->m_Closing)
            return false;
    }
    return true;
}

bool CChildFrame::CloseWithoutAsking()
{
    m_NoQuestion = true;
    const bool closed = close();
    m_NoQuestion = false;
    return closed;
}

bool CChildFrame::AskToSave(CDocument* document)
{
    if (!document->IsModified())
        return true;
    QWidget* parent = CZelkaEditorApp::Instance() ? CZelkaEditorApp::Instance()->MainFrame() : nullptr;
    QMessageBox box(QMessageBox::Warning, "ZelkaEditor", QString("Save changes to %1?").arg(document->GetTitle()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    const int answer = CDialogRunner::Exec(box);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save) {
        // A track set's keep data goes back to the file it came from too:
        // a "Save" here must not leave part of the changes behind.
        auto* track = dynamic_cast<CZelkaEditorDoc*>(document);
        if (track && !track->KeepPath().empty() && !track->SavesAllData(track->GetPathName()))
            return track->SaveAllFiles();
        return CZelkaEditorApp::Instance()->SaveDocument(document, document->GetPathName());
    }
    // Cancel, a closed box, or a run that cannot ask: the document stays.
    return false;
}
