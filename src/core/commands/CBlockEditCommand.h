#pragma once

#include "CCommand.h"

class CM3dInfo;

// The position of an object info block set in the "M3dInfoEditor" (values
// x, y and z of the block).
class CBlockEditCommand : public CCommand {
public:
    CBlockEditCommand(CM3dInfo* block, int x, int y, int z);
    bool Do() override;
    void Undo() override;
    void Redo() override;

private:
    void Set(const int values[3]);

    CM3dInfo* m_Block;
    int m_Old[3] = {0, 0, 0};
    int m_New[3];
};
