/*
 * Reports the warnings gathered while one file loads. The destructor writes each line, prefixed
 * with the path unless it already starts with it, to the output window and then shows all lines in
 * one box. Discard shows them one box each and clears the list.
 */
#include "CLoadWarnings.h"

#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "IPrompts.h"

#include <ostream>

CLoadWarnings::~CLoadWarnings()
{
    if (m_Lines.empty())
        return;
    std::ostream& out = CCoreServices::Out();
    std::string text;
    for (const std::string& line : m_Lines) {
        // Each line names the file, as the command-line tool's warnings do.
        const std::string named = line.compare(0, m_Path.size(), m_Path) == 0 ? line : m_Path + ": " + line;
        out << "warning: " << named << std::endl;
        text += (text.empty() ? "" : "\n") + named;
    }
    CEditorPrompts::Get().Message(text);
}

void CLoadWarnings::Discard()
{
    for (const std::string& line : m_Lines)
        CEditorPrompts::Get().Message(line);
    m_Lines.clear();
}
