#pragma once

#include "CCommand.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCompoundCommand;

// The undo and redo history of one document. Every change of the document's
// data is handed to Do as a command; Undo and Redo step through the history.
//
// Drags: between BeginDrag and EndDrag, successive commands with the same
// merge id fold into one undo step. Groups: between BeginGroup and EndGroup
// every command done becomes part of one compound step with the group's name
// (a group of one command is stored as that command).
//
// The save point: MarkSaved after a successful save; IsModified is true
// while the data differs from that point, so undoing back to it clears it.
// Commands whose ChangesData is false (the look point) never make the
// document modified.
class CCommandStack {
public:
    enum class Event {
        Done, // a command was done (or merged into the last step)
        Undone,
        Redone,
        Cleared, // the history was emptied
        ModifiedChanged,
    };
    // Called after every change of the history, with the command concerned
    // (null for Cleared and ModifiedChanged).
    using Listener = std::function<void(Event, const CCommand*)>;

    CCommandStack();
    ~CCommandStack();
    CCommandStack(const CCommandStack&) = delete;
    CCommandStack& operator=(const CCommandStack&) = delete;

    // Does the command and records it. False when it changed nothing (it is
    // then dropped and the redo list stays). A new step empties the redo
    // list.
    bool Do(std::unique_ptr<CCommand> command);
    bool Undo();
    bool Redo();

    bool CanUndo() const;
    bool CanRedo() const;
    // "Undo Move Point" / "Redo Move Point"; "Undo" / "Redo" when there is
    // nothing to undo or redo.
    std::string UndoText() const;
    std::string RedoText() const;
    // The bare names ("Move Point"); empty when none.
    std::string UndoName() const;
    std::string RedoName() const;

    void BeginDrag();
    void EndDrag();
    bool IsDragOpen() const { return m_DragOpen; }

    // Groups nest; the outermost name is used.
    void BeginGroup(const std::string& name);
    void EndGroup();
    bool IsGroupOpen() const { return m_GroupDepth > 0; }

    // Holds a drag open for as long as it lives: a tool keeps one from the
    // press to the release of the button.
    class DragScope {
    public:
        explicit DragScope(CCommandStack& stack) : m_Stack(stack) { m_Stack.BeginDrag(); }
        ~DragScope() { m_Stack.EndDrag(); }
        DragScope(const DragScope&) = delete;
        DragScope& operator=(const DragScope&) = delete;

    private:
        CCommandStack& m_Stack;
    };
    // Holds a group open for as long as it lives: what is done meanwhile is
    // one step of the history.
    class GroupScope {
    public:
        GroupScope(CCommandStack& stack, const std::string& name) : m_Stack(stack) { m_Stack.BeginGroup(name); }
        ~GroupScope() { m_Stack.EndGroup(); }
        GroupScope(const GroupScope&) = delete;
        GroupScope& operator=(const GroupScope&) = delete;

    private:
        CCommandStack& m_Stack;
    };

    void MarkSaved();
    bool IsModified() const;

    // Forgets the history (a document whose data was replaced wholesale);
    // the current state becomes the save point when saved is true.
    void Clear(bool saved = true);

    // Keeps at most limit steps (0: no limit); the oldest go first.
    void SetLimit(int limit);

    int GetUndoCount() const { return m_Index; }
    int GetRedoCount() const { return static_cast<int>(m_Steps.size()) - m_Index; }

    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Record(std::unique_ptr<CCommand> command);
    void Notify(Event event, const CCommand* command);
    void NotifyModified(bool before);
    void DropOldest();

    std::vector<std::unique_ptr<CCommand>> m_Steps;
    int m_Index = 0;      // steps done
    int m_CleanIndex = 0; // steps done at the save point; -1 when it is gone
    int m_Limit = 0;
    bool m_DragOpen = false;
    int m_DragStep = -1; // the step this drag made, -1 before its first command
    int m_GroupDepth = 0;
    std::unique_ptr<CCompoundCommand> m_Group;
    std::vector<std::pair<int, Listener>> m_Listeners;
    int m_NextListener = 1;
};
