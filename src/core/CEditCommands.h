#pragma once

#include "CCommand.h"

#include <memory>

class CBfp;
class CBfpKeep;
class CVertex;

// The commands of the user actions that do more than one change.
class CEditCommands {
public:
    // A point's new coordinates confirmed in a point editor ("Edit Point"):
    // when proximity editing is on, the proximity edits of the track's models
    // (bfp) and of the keep file's physical points (keep) go first, each
    // when there is such a file, then the point itself moves. Nothing is
    // done yet: hand the result to CCommandStack::Do.
    static std::unique_ptr<CCommand> EditPoint(CVertex* point, double x, double y, double z, bool proximity,
                                               CBfp* bfp, CBfpKeep* keep);
};
