#pragma once

#include "CCommand.h"

#include <memory>

class CBfp;
class CBfpKeep;
class CM3dInfo;
class CVertex;

// The commands of the user actions that do more than one change.
class CEditCommands {
public:
    // A point's new coordinates confirmed in a point editor ("Edit Point"):
    // when proximity editing is on, the proximity edits of the track's models
    // (bfp) and of the keep file's physical points (keep) go first, each
    // when there is such a file, then the point itself moves. Nothing is
    // done yet: hand the result to CCommandStack::Do.
    static std::unique_ptr<CCommand> EditPoint(CVertex* point, double x, double y, double z, bool proximity, CBfp* bfp,
                                               CBfpKeep* keep);

    // The values the point editor opened by a double click on a point's
    // tree entry was accepted with: the point alone moves ("Edit Point").
    static std::unique_ptr<CCommand> MovePoint(CVertex* point, double x, double y, double z);
    // The values the block editor was accepted with: the object info block
    // placed as CM3dInfo::PlaceAt places it. The editor runs inside a group
    // of the stack named "Edit Block", so that a "Make View Center" it hands
    // to the stack while it is open becomes part of the step.
    static std::unique_ptr<CCommand> PlaceBlock(CM3dInfo* block, double x, double y, double z);
};
