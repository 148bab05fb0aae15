#pragma once

#include <string>
#include <utility>

// One undoable change of a document's data. A command is created with what
// it is to do, run once with Do, and afterwards only undone and redone by the
// command stack that holds it; each of those restores exactly the state the
// data had at that point, objects included (a removed object is kept by the
// command, not deleted, so that pointers held elsewhere stay good).
class CCommand {
public:
    explicit CCommand(std::string name) : m_Name(std::move(name)) {}
    virtual ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // What the Edit menu says after "Undo " and "Redo ": "Move Point".
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Makes the change the first time. False when nothing changed: the
    // command is then dropped instead of becoming an undo step.
    virtual bool Do() = 0;
    // Puts the data back as it was before Do (or the last Redo).
    virtual void Undo() = 0;
    // Makes the change again after Undo, giving the state Do gave.
    virtual void Redo() = 0;

    // Successive commands of one drag with the same non-zero merge id are
    // folded into the first one. MergeWith is called on the earlier command
    // with the later one, which has already been done; it returns true when
    // it took the later one's result over (the later one is then dropped).
    virtual int GetMergeId() const { return 0; }
    virtual bool MergeWith(const CCommand& /*later*/) { return false; }

    // False for changes that are not saved in any file (the look point):
    // they are undoable but do not make the document modified.
    virtual bool ChangesData() const { return true; }

private:
    std::string m_Name;
};
