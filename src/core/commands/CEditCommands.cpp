/*
 * Builds commands without running them; the caller hands the result to the command stack.
 * EditPoint fills a compound whose parts run in the order they are added, so both proximity edits
 * run before the point itself moves.
 */
#include "CEditCommands.h"

#include "CBlockEditCommand.h"
#include "CCompoundCommand.h"
#include "CM3dInfo.h"
#include "CVertex.h"
#include "CMovePointCommand.h"
#include "CProximityEditCommand.h"

std::unique_ptr<CCommand> CEditCommands::EditPoint(CVertex* point, double x, double y, double z, bool proximity,
                                                   CBfp* bfp, CBfpKeep* keep)
{
    auto step = std::make_unique<CCompoundCommand>("Edit Point");
    // The proximity parts dereference the point, so with a null point only the move part goes in.
    if (point && proximity) {
        if (bfp)
            step->Add(std::make_unique<CProximityEditCommand>(bfp, *point, x, y, z));
        if (keep)
            step->Add(std::make_unique<CProximityEditCommand>(keep, *point, x, y, z));
    }
    step->Add(std::make_unique<CMovePointCommand>(point, x, y, z, "Edit Point"));
    return step;
}

std::unique_ptr<CCommand> CEditCommands::MovePoint(CVertex* point, double x, double y, double z)
{
    return std::make_unique<CMovePointCommand>(point, x, y, z, "Edit Point");
}

std::unique_ptr<CCommand> CEditCommands::PlaceBlock(CM3dInfo* block, double x, double y, double z)
{
    // The coordinates become the block's integer values here, so the command compares and stores
    // those values.
    return std::make_unique<CBlockEditCommand>(block, CM3dInfo::ToBlockValue(x), CM3dInfo::ToBlockValue(y),
                                               CM3dInfo::ToBlockValue(z));
}
