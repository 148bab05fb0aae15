#include "CLoadWarnings.h"

#include "CCoreServices.h"

#include <ostream>

CLoadWarnings::CLoadWarnings(std::string path) : m_Path(std::move(path)), m_Previous(&CCoreServices::Prompts())
{
    CCoreServices::SetPrompts(this);
}

CLoadWarnings::~CLoadWarnings()
{
    Restore();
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
    m_Previous->Message(text);
}

void CLoadWarnings::Restore()
{
    if (!m_Installed)
        return;
    m_Installed = false;
    // Only this object's own installation is undone.
    if (&CCoreServices::Prompts() == this)
        CCoreServices::SetPrompts(m_Previous);
}

void CLoadWarnings::Discard()
{
    Restore();
    for (const std::string& line : m_Lines)
        m_Previous->Message(line);
    m_Lines.clear();
}
