/*
 * Batch prompts print each message as one prefixed line on the stream. YesNo prints the preset
 * answer and returns it without reading anything.
 */
#include "CStreamPrompts.h"

namespace {
// One message, one line: embedded line breaks would split a message.
std::string OneLine(const std::string& text)
{
    std::string s = text;
    // Both CR and LF become spaces: "a\r\nb" prints as "a  b".
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}
} // namespace

void CStreamPrompts::Message(const std::string& text) { m_Out << "warning: " << OneLine(text) << std::endl; }

void CStreamPrompts::Error(const std::string& text) { m_Out << "error: " << OneLine(text) << std::endl; }

bool CStreamPrompts::YesNo(const std::string& text)
{
    m_Out << "warning: " << OneLine(text) << (m_YesAnswer ? " [yes]" : " [no]") << std::endl;
    return m_YesAnswer;
}
