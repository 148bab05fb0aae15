#pragma once

#include "CCommand.h"
#include "CListSplice.h"

#include <vector>

class CBfpKeep;
class CVector;

// "Add AI Sections": count copies of AI section index inserted after it in
// lines 0-4 and the AI items. Undo takes the very objects that were inserted
// out again (they are kept, not deleted), and Redo puts them back.
class CAddAISectionsCommand : public CCommand {
public:
    CAddAISectionsCommand(CBfpKeep* keep, int index, int count);
    ~CAddAISectionsCommand() override;

    // False, changing nothing, when the keep file's checks refuse the insert
    // (CBfpKeep::CheckAddAISections says why).
    bool Do() override;
    void Undo() override;
    void Redo() override;

private:
    struct Run {
        CVector* list;
        CListSplice::Items taken; // held while undone
    };
    CBfpKeep* m_Keep;
    int m_Index;
    int m_Count;
    std::vector<Run> m_Runs;
};
