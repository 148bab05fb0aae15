#include "CEditCommands.h"

#include "CBlockEditCommand.h"
#include "CCommandStack.h"
#include "CCompoundCommand.h"
#include "CCoreServices.h"
#include "CDisplayItem.h"
#include "CM3dInfo.h"
#include "CVertex.h"
#include "IPrompts.h"
#include "CMovePointCommand.h"
#include "CProximityEditCommand.h"

std::unique_ptr<CCommand> CEditCommands::EditPoint(CVertex* point, double x, double y, double z, bool proximity,
                                                   CBfp* bfp, CBfpKeep* keep)
{
    auto step = std::make_unique<CCompoundCommand>("Edit Point");
    if (point && proximity) {
        if (bfp)
            step->Add(std::make_unique<CProximityEditCommand>(bfp, *point, x, y, z));
        if (keep)
            step->Add(std::make_unique<CProximityEditCommand>(keep, *point, x, y, z));
    }
    step->Add(std::make_unique<CMovePointCommand>(point, x, y, z, "Edit Point"));
    return step;
}

void CEditCommands::ShowData(CDisplayItem& item, CCommandStack& stack)
{
    if (item.IsType(CDisplayItem::kVertex)) {
        CVertex& point = static_cast<CVertex&>(item);
        double x = point.m_X, y = point.m_Y, z = point.m_Z;
        if (CCoreServices::Prompts().EditPoint(point, x, y, z))
            stack.Do(std::make_unique<CMovePointCommand>(&point, x, y, z, "Edit Point"));
    } else if (item.IsType(CDisplayItem::kM3dInfo)) {
        CM3dInfo& block = static_cast<CM3dInfo&>(item);
        double x = block.GetX(), y = block.GetY(), z = block.GetZ();
        stack.BeginGroup("Edit Block");
        if (CCoreServices::Prompts().EditBlock(block, x, y, z))
            stack.Do(std::make_unique<CBlockEditCommand>(&block, CM3dInfo::ToBlockValue(x),
                                                         CM3dInfo::ToBlockValue(y),
                                                         CM3dInfo::ToBlockValue(z)));
        stack.EndGroup();
    } else {
        item.ShowData();
    }
}
