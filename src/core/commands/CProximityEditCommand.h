#pragma once

#include "CCommand.h"
#include "CPointChanges.h"

class CBfp;
class CBfpKeep;
class CVertex;

// The proximity edit of a keep file's physical points or of a track's model
// vertices: every point near where the edited point was moves to the new
// coordinates. Undo puts back exactly the points the edit moved.
class CProximityEditCommand : public CCommand {
public:
    // point: the edited point with its coordinates before the edit.
    CProximityEditCommand(CBfpKeep* keep, const CVertex& point, double x, double y, double z);
    CProximityEditCommand(CBfp* bfp, const CVertex& point, double x, double y, double z);

    bool Do() override;
    void Undo() override { m_Changes.RestoreOld(); }
    void Redo() override { m_Changes.ApplyNew(); }

    int GetMovedCount() const { return m_Changes.GetCount(); }

private:
    CBfpKeep* m_Keep = nullptr;
    CBfp* m_Bfp = nullptr;
    CPointChanges::Coords m_From;
    CPointChanges::Coords m_To;
    CPointChanges m_Changes;
};
