/*
 * Collects bytes for the output window. Append drops carriage returns, inserts everything up to
 * the last line feed in one piece and keeps the rest in m_Pending. A zero-interval single-shot
 * timer then calls Flush for that rest. Insert decodes the bytes, appends them at the end of the
 * document and scrolls to the bottom. For finds the edit's direct child by object name or creates
 * one.
 */
#include "COutputText.h"

#include "CTextDecoding.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

COutputText::COutputText(QPlainTextEdit* edit) : QObject(edit), m_Edit(edit), m_FlushTimer(new QTimer(this))
{
    setObjectName("OutputText");
    m_FlushTimer->setSingleShot(true);
    m_FlushTimer->setInterval(0);
    connect(m_FlushTimer, &QTimer::timeout, this, &COutputText::Flush);
}

COutputText* COutputText::For(QPlainTextEdit* edit)
{
    if (!edit)
        return nullptr;
    if (auto* text = edit->findChild<COutputText*>("OutputText", Qt::FindDirectChildrenOnly))
        return text;
    return new COutputText(edit);
}

void COutputText::Append(const std::string& bytes)
{
    for (char ch : bytes)
        if (ch != '\r')
            m_Pending += ch;
    // For "ab\ncd" the text "ab\n" is inserted now and "cd" waits.
    const std::size_t end = m_Pending.rfind('\n');
    if (end != std::string::npos) {
        Insert(m_Pending.substr(0, end + 1));
        m_Pending.erase(0, end + 1);
    }
    // The timer is started only when nothing is already waiting for it, so many small pieces share
    // one flush.
    if (!m_Pending.empty() && !m_FlushTimer->isActive())
        m_FlushTimer->start();
}

void COutputText::Flush()
{
    if (m_Pending.empty())
        return;
    Insert(m_Pending);
    m_Pending.clear();
}

void COutputText::Insert(const std::string& bytes)
{
    QTextCursor cursor(m_Edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(CTextDecoding::FromBytes(bytes));
    QScrollBar* bar = m_Edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}
