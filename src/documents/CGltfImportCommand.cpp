#include "CGltfImportCommand.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandStack.h"
#include "CCoreServices.h"
#include "CFileDialogs.h"
#include "CGltfExportCommand.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CImportGltfCommand.h"
#include "CText.h"
#include "CTrackDocCommands.h"
#include "CZelkaEditorDoc.h"
#include "IEditorShell.h"
#include "IPrompts.h"

#include <memory>
#include <ostream>

void CGltfImportCommand::Run(CZelkaEditorDoc& doc)
{
    if (!doc.m_Track)
        return;
    CFileDialogs::Place place;
    place.key = "ImportGltf";
    place.existing = true;
    const QString path = CFileDialogs::Open(doc.Shell().DialogParent(), "Import glTF",
                                            CGltfExportCommand::ProposedPath(doc), "glb", "glTF Binary (*.glb)", place);
    if (!path.isEmpty())
        Import(doc, path);
}

bool CGltfImportCommand::Import(CZelkaEditorDoc& doc, const QString& path)
{
    if (!doc.m_Track)
        return false;
    CBfpKeep* keep = doc.m_Keep && !CTrackDocCommands::IsEmptyKeep(*doc.m_Keep) ? doc.m_Keep.get() : nullptr;
    const std::string file = path.toStdString();
    std::ostream& out = CCoreServices::Out();
    // The glTF names the files it was exported from by their digests: those
    // of the files as a save would write them now.
    auto import = std::make_unique<CGltfImport>(*doc.m_Track, keep);
    import->SetSourceDigests(CGltfIdentity::Digest(doc.m_Track->Serialize()),
                             keep ? CGltfIdentity::Digest(keep->Serialize()) : std::string());
    std::string error;
    bool read = import->ReadFile(file, &error);
    if (!read && import->DigestsDiffer() &&
        CCoreServices::Prompts().YesNo(
            CText::Format("%s was not exported from the track as it is now (it was changed, or it is another track).\n"
                          "Import it anyway?",
                          CText::FileName(file).c_str()))) {
        import->SetForce(true);
        read = import->ReadFile(file, &error);
    }
    if (!read) {
        const std::string message = "Import glTF: " + CText::FileName(file) + ": " + error + "; nothing changed";
        out << message << std::endl;
        CCoreServices::Prompts().Message(message);
        return false;
    }
    const std::string trackName = CText::FileName(doc.GetPathName().toStdString());
    out << "Import glTF from " << file << "\n"
        << import->SummaryText(trackName.empty() ? "track" : trackName,
                               keep ? CText::FileName(doc.KeepPath()) : std::string())
        << std::flush;
    const bool done = doc.Commands().Do(std::make_unique<CImportGltfCommand>(std::move(import)));
    if (done) {
        CTrackDocCommands::RefreshKeepTree(doc);
        doc.RefreshTreeTexts();
    }
    doc.DataChanged();
    return done;
}
