#pragma once

#include "CCommand.h"

#include <memory>
#include <vector>

// Several commands that one user action does, undone and redone as one step:
// done in order, undone in reverse order.
class CCompoundCommand : public CCommand {
public:
    explicit CCompoundCommand(std::string name) : CCommand(std::move(name)) {}

    // Adds a command that has not been done yet (Do runs it).
    void Add(std::unique_ptr<CCommand> command);
    // Adds a command that has already been done (used by command groups).
    void AddDone(std::unique_ptr<CCommand> command);

    // Runs the parts in order and keeps those that changed something; false
    // when none did.
    bool Do() override;
    void Undo() override;
    void Redo() override;
    bool ChangesData() const override;

    int GetCount() const { return static_cast<int>(m_Done.size() + m_Pending.size()); }
    CCommand* GetAt(int i) const;
    // Takes the only part out (for a group of one).
    std::unique_ptr<CCommand> TakeOnly();

private:
    std::vector<std::unique_ptr<CCommand>> m_Pending;
    std::vector<std::unique_ptr<CCommand>> m_Done;
};
