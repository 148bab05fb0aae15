/*
 * Brings a glTF exported from a track back into that track as one undoable command. Import builds
 * a CGltfImport on the track and a non-empty keep, then gives it digests of both as a save would
 * write them now. The file may be read up to three times: once plainly, once forced when the
 * digests differ and the user agrees, and once more to delete objects missing from the file. Only
 * a read that succeeds is wrapped in CImportGltfCommand and run through the document's command
 * stack, after which the trees are refreshed. Run opens a dialog first; OfferInsteadOfOpening
 * handles a glTF given to File > Open.
 */
#include "CGltfImportCommand.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCommandStack.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CFileDialogs.h"
#include "CGltfExportCommand.h"
#include "CGltfIdentity.h"
#include "CGltfImport.h"
#include "CGltfImportSummary.h"
#include "CImportGltfCommand.h"
#include "CText.h"
#include "CTrackTreeRefresh.h"
#include "CZelkaEditorDoc.h"
#include "IEditorShell.h"
#include "IPrompts.h"

#include <QFile>

#include <memory>
#include <ostream>
#include <utility>

void CGltfImportCommand::Run(CZelkaEditorDoc& doc)
{
    if (!doc.m_Track)
        return;
    CFileDialogs::Place place;
    place.key = "ImportGltf";
    place.existing = true;
    // Starts from the name the export proposes, so a file just exported from this track is the one
    // offered.
    const QString path = CFileDialogs::Open(doc.Shell().DialogParent(), "Import glTF",
                                            CGltfExportCommand::ProposedPath(doc), "glb", "glTF Binary (*.glb)", place);
    if (!path.isEmpty())
        Import(doc, path);
}

bool CGltfImportCommand::IsBinaryGltf(const QString& path)
{
    QFile file(path);
    // Only the first four bytes are read; a shorter file, or one that cannot be opened, counts as
    // not glTF, whatever its extension.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "glTF";
}

void CGltfImportCommand::OfferInsteadOfOpening(CZelkaEditorDoc* track, const QString& path)
{
    const std::string name = CText::FileName(path.toStdString());
    CCoreServices::Out() << path.toStdString() << " is a glTF file, not one of the game's files; it is not opened."
                         << std::endl;
    // A track with no models has nothing to import into, so the user only gets a message that
    // points to the menu command.
    if (!track || !track->m_Track || track->m_Track->GetModelCount() == 0) {
        CEditorPrompts::Get().Message(
            CText::Format("%s is a glTF file (binary glTF), not one of the game's files.\n"
                          "To bring its edits into a track, open the track (File > \"Open Track...\") and use "
                          "File > \"Import glTF (*.glb)...\".",
                          name.c_str()));
        return;
    }
    // The question names the track by its window title.
    const std::string trackName = track->GetTitle().toStdString();
    if (CEditorPrompts::Get().YesNo(
            CText::Format("%s is a glTF file (binary glTF), not one of the game's files: File > \"Import glTF "
                          "(*.glb)...\" brings its edits into a track.\nImport it into %s now?",
                          name.c_str(), trackName.c_str())))
        Import(*track, path);
}

bool CGltfImportCommand::Import(CZelkaEditorDoc& doc, const QString& path)
{
    if (!doc.m_Track)
        return false;
    // An empty keep counts as no keep, as in the export, so the digests are compared on the same
    // terms.
    CBfpKeep* keep = doc.m_Keep && !doc.m_Keep->IsEmpty() ? doc.m_Keep.get() : nullptr;
    const std::string file = path.toStdString();
    std::ostream& out = CCoreServices::Out();
    // The glTF names the files it was exported from by their digests: those
    // of the files as a save would write them now.
    auto import = std::make_unique<CGltfImport>(*doc.m_Track, keep);
    import->SetSourceDigests(CGltfIdentity::Digest(doc.m_Track->Serialize()),
                             keep ? CGltfIdentity::Digest(keep->Serialize()) : std::string());
    std::string error;
    // The only failure that can be retried is a failed first read whose digests differ; any other
    // failure goes straight to the error below.
    bool read = import->ReadFile(file, &error);
    if (!read && import->DigestsDiffer() &&
        CEditorPrompts::Get().YesNo(
            CText::Format("%s was not exported from the track as it is now (it was changed, or it is another track).\n"
                          "Import it anyway?",
                          CText::FileName(file).c_str()))) {
        import->SetForce(true);
        // The force flag stays set on the import, so the deletion re-read below is forced too.
        read = import->ReadFile(file, &error);
    }
    // Objects deleted in Blender go from the track only when the user says
    // so (a file of the selected objects lacks the others without their
    // being deleted).
    if (read && !import->GetSummary().onlySelected && !import->GetSummary().objectsMissing.empty()) {
        // A few dozen names at most: thousands would make a box taller
        // than any screen.
        const std::string names = CGltfImportSummary::Lines(import->GetSummary().objectsMissing, 30);
        // If the user declines, the first read's result stands and the missing objects stay in the
        // track.
        if (CEditorPrompts::Get().YesNo(
                CText::Format("These objects of the track are not in %s (deleted in Blender?):%s\n"
                              "Delete them from the track too?",
                              CText::FileName(file).c_str(), names.c_str()))) {
            import->SetDeleteMissing(true);
            // If this re-read fails, read becomes false and the import ends below with nothing
            // changed.
            read = import->ReadFile(file, &error);
        }
    }
    if (!read) {
        // For example, "Import glTF: alpine.glb: <error>; nothing changed", shown in the output
        // window and in a box.
        const std::string message = "Import glTF: " + CText::FileName(file) + ": " + error + "; nothing changed";
        out << message << std::endl;
        CEditorPrompts::Get().Message(message);
        return false;
    }
    // A document without a file name is called "track" in the summary.
    const std::string trackName = CText::FileName(doc.GetPathName().toStdString());
    out << "Import glTF from " << file << "\n"
        << import->SummaryText(trackName.empty() ? "track" : trackName,
                               keep ? CText::FileName(doc.KeepPath()) : std::string())
        << std::flush;
    const CGltfImport::Summary& summary = import->GetSummary();
    // Only added or removed placements and added objects rebuild the model trees; every accepted
    // import refreshes the keep tree and the entry texts. The value is computed before the import
    // is moved into the command.
    const bool reshaped =
        !summary.placementsAdded.empty() || !summary.objectsAdded.empty() || !summary.placementsRemoved.empty();
    // The command takes ownership of the import.
    const bool done = doc.Commands().Do(std::make_unique<CImportGltfCommand>(std::move(import)));
    if (done) {
        if (reshaped)
            CTrackTreeRefresh::RefreshModelTrees(doc);
        CTrackTreeRefresh::RefreshKeepTree(doc);
        doc.RefreshTreeTexts();
    }
    // DataChanged runs even when the stack does not accept the command.
    doc.DataChanged();
    return done;
}
