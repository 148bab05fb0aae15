/*
 * Collects the message-box texts in order, leaving out trace lines.
 */
#include "CReport.h"

std::vector<std::string> CReport::Messages() const
{
    std::vector<std::string> texts;
    for (const Entry& e : m_Entries)
        if (e.kind == Kind::Message)
            texts.push_back(e.text);
    return texts;
}
