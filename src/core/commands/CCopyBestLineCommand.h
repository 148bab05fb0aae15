#pragma once

#include "CCommand.h"
#include "CPointChanges.h"

class CBfpKeep;

// "Copy Best to Overtaking" (target line 2) and "Copy Best to Passing"
// (target line 3): the racing line's coordinates copied onto the target
// line; Undo puts back the points' coordinates it changed.
class CCopyBestLineCommand : public CCommand {
public:
    CCopyBestLineCommand(CBfpKeep* keep, int target);

    bool Do() override;
    void Undo() override { m_Changes.RestoreOld(); }
    void Redo() override { m_Changes.ApplyNew(); }

    static std::string NameFor(int target);

private:
    CBfpKeep* m_Keep;
    int m_Target;
    CPointChanges m_Changes;
};
