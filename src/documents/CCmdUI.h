#pragma once

#include <functional>
#include <unordered_map>
#include <utility>

// State of a command's menu item and toolbar button, as its handler sets it.
struct CCmdUI {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    // The handler leaves the check state as it was.
    bool leaveCheck = false;
    void SetCheck(bool on)
    {
        checkable = true;
        checked = on;
    }
};

// The commands one target handles, each declared once: its id, what it
// runs and how its menu item and button show (enabled when no update is
// given).
class CCommandTable {
public:
    using Run = std::function<void()>;
    using Update = std::function<void(CCmdUI&)>;

    void Add(int id, Run run, Update update = nullptr) { m_Entries[id] = Entry{std::move(run), std::move(update)}; }
    bool Handles(int id) const { return m_Entries.count(id) != 0; }
    // Runs the command; false when the table has none of that id.
    bool RunCommand(int id) const
    {
        auto it = m_Entries.find(id);
        if (it == m_Entries.end())
            return false;
        it->second.run();
        return true;
    }
    // Fills ui for the command; false when the table has none of that id.
    bool UpdateCommand(int id, CCmdUI& ui) const
    {
        auto it = m_Entries.find(id);
        if (it == m_Entries.end())
            return false;
        if (it->second.update)
            it->second.update(ui);
        return true;
    }

private:
    struct Entry {
        Run run;
        Update update;
    };
    std::unordered_map<int, Entry> m_Entries;
};

// Something that handles commands: a view, a document, the main frame or
// the application, each with its table. The frame asks them in that order.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Runs the command; false when this target does not handle it.
    bool OnCommand(int id) { return m_CommandTable.RunCommand(id); }
    // Fills ui for the command; false when this target does not handle it.
    bool OnUpdateCommand(int id, CCmdUI& ui) { return m_CommandTable.UpdateCommand(id, ui); }
    CCommandTable& CommandTable() { return m_CommandTable; }

private:
    CCommandTable m_CommandTable;
};
