#include "CChildFrame.h"

#include "CDocument.h"
#include "CIconFactory.h"
#include "IFrameHost.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CDocument* document, QWidget* view, IFrameHost& host)
    : m_Document(document), m_Host(host), m_View(view)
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
    m_Host.ViewClosed(m_Document, m_View);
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
    if (!m_NoQuestion && IsLastOpenWindow() && !m_Host.AskToSave(m_Document)) {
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
