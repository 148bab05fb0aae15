/*
 * Base of every document, holding its kind, path, views and command stack. It raises
 * ModifiedChanged whenever its modified state changes, whether through the flag or through the
 * command stack.
 */
#include "CDocument.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QWidget>

CDocument::CDocument(int kind) : m_Kind(kind)
{
    // Relays the command stack's own modified changes, such as undo back to a saved state, through
    // the same signal.
    m_Commands.AddListener([this](CCommandStack::Event event, const CCommand*) {
        if (event == CCommandStack::Event::ModifiedChanged)
            emit ModifiedChanged();
    });
}

void CDocument::SetModifiedFlag(bool modified)
{
    // The signal fires only when IsModified() itself changes, so setting the same value twice
    // emits nothing.
    const bool before = IsModified();
    m_Modified = modified;
    if (IsModified() != before)
        emit ModifiedChanged();
}

QString CDocument::GetTitleWithMarker() const { return IsModified() ? GetTitle() + "*" : GetTitle(); }

QString CDocument::GetTitle() const
{
    // A document without a path is titled "Untitled".
    if (m_PathName.isEmpty())
        return "Untitled";
    return QFileInfo(m_PathName).fileName();
}

void CDocument::UpdateAllViews()
{
    for (QWidget* view : m_Views) {
        // A scrolling view draws in its viewport, which a repaint of the
        // view's frame leaves as it is.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
            area->viewport()->update();
        view->update();
    }
}
