#pragma once

#include "CCommand.h"

#include <memory>

class CBfp;
class CBfpKeep;
class CCommandStack;
class CDisplayItem;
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

    // A double click on an object's tree entry, with the edits it makes
    // going through stack: a point ("Edit Point") and an object info block
    // ("Edit Block") ask through the prompts as their ShowData does and hand
    // the change to the stack; any other object runs its own ShowData. The
    // block's editor runs inside a group, so that a "Make View Center" the
    // editor hands to the stack while it is open becomes part of the step.
    static void ShowData(CDisplayItem& item, CCommandStack& stack);
};
