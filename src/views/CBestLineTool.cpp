/*
 * Limits candidate points to the tool's one or two AI lines, each a bit in the lines mask, and
 * only while the keep shows AI.
 */
#include "CBestLineTool.h"

#include "CBfpKeep.h"

CZelkaEditorDoc::PointKinds CBestLineTool::Candidates(const CZelkaEditorDoc& doc) const
{
    CZelkaEditorDoc::PointKinds kinds;
    if (doc.m_Keep && doc.m_Keep->m_ShowAI) {
        kinds.lines = 1u << m_FirstLine;
        if (m_SecondLine != -1)
            kinds.lines |= 1u << m_SecondLine;
    }
    return kinds;
}
