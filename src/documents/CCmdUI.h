#pragma once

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

// Something that handles commands: a view, a document or the application.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Runs the command; false when this target does not handle it.
    virtual bool OnCommand(int id) = 0;
    // Fills ui for the command; false when this target does not handle it.
    virtual bool OnUpdateCommand(int id, CCmdUI& ui) = 0;
};
