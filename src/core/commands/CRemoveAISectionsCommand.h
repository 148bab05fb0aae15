#pragma once

#include "CCommand.h"
#include "CListSplice.h"

#include <vector>

class CBfpKeep;
class CVector;

// "Remove AI Sections...": sections from..to (inclusive) taken out of lines
// 0-4 and the AI items, as CBfpKeep::RemoveAISections does, except that the
// removed objects are kept by the command so that Undo puts the very same
// objects back where they were.
class CRemoveAISectionsCommand : public CCommand {
public:
    CRemoveAISectionsCommand(CBfpKeep* keep, int from, int to);
    ~CRemoveAISectionsCommand() override;

    // False when no position of the range exists in any list.
    bool Do() override;
    void Undo() override;
    void Redo() override;

private:
    struct Run {
        CVector* list;
        int at;
        CListSplice::Items taken; // held while done
    };
    CBfpKeep* m_Keep;
    int m_From;
    int m_To;
    std::vector<Run> m_Runs;
};
