#pragma once

#include "CCommand.h"

#include <memory>

class CGltfImport;

// "Import glTF": the changes a glTF import worked out (CGltfImport::Read),
// made to the track and keep file as one step. Undo puts everything back as
// it was; Redo makes the changes again.
class CImportGltfCommand : public CCommand {
public:
    explicit CImportGltfCommand(std::unique_ptr<CGltfImport> import);
    ~CImportGltfCommand() override;

    // False when the import changes nothing.
    bool Do() override;
    void Undo() override;
    void Redo() override;
    // Whether blocks or sub-objects come or go (the models' trees are then
    // made again).
    bool Reshapes() const;

private:
    std::unique_ptr<CGltfImport> m_Import;
};
