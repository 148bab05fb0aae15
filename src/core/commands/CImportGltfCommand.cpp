/*
 * Wraps a CGltfImport whose changes were worked out beforehand; Do, Undo and Redo only call its
 * Apply and Revert.
 */
#include "CImportGltfCommand.h"

#include "CGltfImport.h"

CImportGltfCommand::CImportGltfCommand(std::unique_ptr<CGltfImport> import)
    : CCommand("Import glTF"), m_Import(std::move(import))
{
}

CImportGltfCommand::~CImportGltfCommand() = default;

bool CImportGltfCommand::Do()
{
    const CGltfImport::Summary& s = m_Import->GetSummary();
    // A summary with neither a track nor a keep change drops the command before anything is
    // applied.
    if (!s.TrackChanged() && !s.KeepChanged())
        return false;
    m_Import->Apply();
    return true;
}

void CImportGltfCommand::Undo() { m_Import->Revert(); }

void CImportGltfCommand::Redo() { m_Import->Apply(); }

bool CImportGltfCommand::Reshapes() const
{
    const CGltfImport::Summary& s = m_Import->GetSummary();
    // Only added placements, added objects or removed placements count; edits to existing ones do
    // not.
    return !s.placementsAdded.empty() || !s.objectsAdded.empty() || !s.placementsRemoved.empty();
}
