#pragma once

#include <string>
#include <vector>

// What a reader or writer has to tell the user, in the order it happened:
// texts for a message box with an OK button and lines for the output window.
// The data objects never ask or show anything themselves: the editor shows
// a report, the command-line tool prints it.
class CReport {
public:
    enum class Kind { Message, Trace };
    struct Entry {
        Kind kind;
        std::string text;
    };

    void Message(std::string text) { m_Entries.push_back({Kind::Message, std::move(text)}); }
    void Trace(std::string text) { m_Entries.push_back({Kind::Trace, std::move(text)}); }

    const std::vector<Entry>& Entries() const { return m_Entries; }
    // The message-box texts alone, in order.
    std::vector<std::string> Messages() const;
    bool Empty() const { return m_Entries.empty(); }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<Entry> m_Entries;
};
