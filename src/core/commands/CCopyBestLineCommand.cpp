/*
 * Snapshots every point of the target line in a CPointChanges, lets the keep file copy the best
 * line onto it, then narrows the snapshot to the points kept as changed. Undo and Redo replay the
 * old and the new coordinates of those points.
 */
#include "CCopyBestLineCommand.h"

#include "CBfpKeep.h"
#include "CVertex.h"
#include "CWall.h"

CCopyBestLineCommand::CCopyBestLineCommand(CBfpKeep* keep, int target)
    : CCommand(NameFor(target)), m_Keep(keep), m_Target(target)
{
}

std::string CCopyBestLineCommand::NameFor(int target)
{
    switch (target) {
    case CBfpKeep::kOvertakingLine:
        return "Copy Best to Overtaking";
    case CBfpKeep::kBackMarkersLine:
        return "Copy Best to Passing";
    default:
        return "Copy Best Line";
    }
}

bool CCopyBestLineCommand::Do()
{
    CWall* line = m_Keep ? m_Keep->GetLine(m_Target) : nullptr;
    // A missing keep file or target line changes nothing, so the command is dropped.
    if (!line)
        return false;
    std::vector<CVertex*> candidates;
    candidates.reserve(static_cast<std::size_t>(line->GetCount()));
    for (int i = 0; i < line->GetCount(); ++i)
        candidates.push_back(line->m_Points.At<CVertex>(i));
    m_Changes.Capture(std::move(candidates));
    m_Keep->CopyBestLine(m_Target);
    m_Changes.KeepChanged();
    // Nothing kept means the copy changed nothing, and the stack drops the command.
    return !m_Changes.IsEmpty();
}
