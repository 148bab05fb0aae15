#pragma once

#include "CCommand.h"
#include "CPointChanges.h"

class CVertex;

// Sets a point's x, y and z: a drag step of a plan-view tool ("Move Point";
// successive steps of one drag on the same point merge) or the coordinates
// confirmed in a point editor ("Edit Point").
class CMovePointCommand : public CCommand {
public:
    enum { kMergeId = 1 };

    CMovePointCommand(CVertex* point, double x, double y, double z, std::string name = "Move Point");

    bool Do() override;
    void Undo() override;
    void Redo() override;
    int GetMergeId() const override { return kMergeId; }
    bool MergeWith(const CCommand& later) override;

    CVertex* GetPoint() const { return m_Point; }

private:
    CVertex* m_Point;
    CPointChanges::Coords m_Old{0, 0, 0};
    CPointChanges::Coords m_New;
};
