/*
 * Base of all documents. It keeps the tree entries under the root that it owns and deletes them
 * when destroyed. Its modified state joins a manual flag with the command stack's, and it repaints
 * every registered view.
 */
#include "CDocument.h"

#include "CFileItem.h"

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

CDocument::CDocument(int kind) : m_Kind(kind)
{
    // The stack's changes of modified state reach the same signal as SetModifiedFlag.
    m_Commands.AddListener([this](CCommandStack::Event event, const CCommand*) {
        if (event == CCommandStack::Event::ModifiedChanged)
            emit ModifiedChanged();
    });
}

CDocument::~CDocument()
{
    // Only entries recorded in m_FileEntries are deleted, and only while a tree is set.
    if (m_Tree)
        for (TreeEntry e : m_FileEntries)
            m_Tree->DeleteEntry(e);
}

TreeEntry CDocument::AddFileEntry(const std::string& text, int image)
{
    if (!m_Tree)
        return 0;
    const TreeEntry e = m_Tree->AddTreeEntry(m_Tree->GetRootEntry(), text, image);
    // A zero entry from the tree is returned but not recorded.
    if (e)
        m_FileEntries.push_back(e);
    return e;
}

void CDocument::RemoveFileEntry(TreeEntry entry)
{
    auto it = std::find(m_FileEntries.begin(), m_FileEntries.end(), entry);
    if (it == m_FileEntries.end())
        return;
    m_FileEntries.erase(it);
    if (m_Tree)
        m_Tree->DeleteEntry(entry);
}

bool CDocument::OwnsFileEntry(TreeEntry entry) const
{
    return entry && std::find(m_FileEntries.begin(), m_FileEntries.end(), entry) != m_FileEntries.end();
}

void CDocument::SetModifiedFlag(bool modified)
{
    // The combined state is compared, so clearing the flag while the stack is still modified emits
    // nothing.
    const bool before = IsModified();
    m_Modified = modified;
    if (IsModified() != before)
        emit ModifiedChanged();
}

QString CDocument::GetTitleWithMarker() const { return IsModified() ? GetTitle() + "*" : GetTitle(); }

QString CDocument::GetTitle() const
{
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

TreeEntry CDocument::ListFile(CFileItem& file, const std::string& text)
{
    if (!m_Tree)
        return 0;
    const TreeEntry e = AddFileEntry(text);
    file.ListAt(*m_Tree, e);
    return e;
}
