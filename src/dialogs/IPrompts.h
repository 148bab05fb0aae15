#pragma once

#include <string>
#include <vector>

class CVertex;
class CM3dInfo;

// Everything the editor asks of the user: message boxes, questions and the
// small editors that double-clicking a tree entry opens.
class IPrompts {
public:
    virtual ~IPrompts() = default;

    // Message box with an OK button.
    virtual void Message(const std::string& text) = 0;
    // Message box with the error icon.
    virtual void Error(const std::string& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool YesNo(const std::string& text) = 0;

    // Point editor on a point; returns true on OK with the new coordinates.
    virtual bool EditPoint(CVertex& /*point*/, double& /*x*/, double& /*y*/, double& /*z*/) { return false; }
    // Block placement editor; returns true on OK with the new position.
    virtual bool EditBlock(CM3dInfo& /*block*/, double& /*x*/, double& /*y*/, double& /*z*/) { return false; }
    // Lets the user pick one of items; returns its position or -1 on cancel.
    virtual int ChooseFromList(const std::string& /*title*/, const std::vector<std::string>& /*items*/, int initial)
    {
        return initial;
    }
};
