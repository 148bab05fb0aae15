#pragma once

#include "CCommand.h"

class CBfp;

// The track's look point set by "Edit Look Point" or "Make View Center".
// Undoable like an edit, but the look point is not part of any file, so it
// does not make the document modified.
class CLookPointCommand : public CCommand {
public:
    CLookPointCommand(CBfp* bfp, double x, double y, double z, std::string name = "Edit Look Point");

    bool Do() override;
    void Undo() override;
    void Redo() override;
    bool ChangesData() const override { return false; }

private:
    CBfp* m_Bfp;
    double m_Old[3] = {0, 0, 0};
    double m_New[3];
};
