#include "CDocument.h"

#include <QFileInfo>
#include <QWidget>

QString CDocument::GetTitle() const
{
    if (m_PathName.isEmpty())
        return "Untitled";
    return QFileInfo(m_PathName).fileName();
}

void CDocument::UpdateAllViews()
{
    for (QWidget* view : m_Views)
        view->update();
}
