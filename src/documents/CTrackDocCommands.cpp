/*
 * Binds the track document's commands to their handlers and keeps the document's tree and views in
 * step with its undo history. AddTo registers each command id with a lambda that holds a raw
 * pointer to the document, and adds a history listener that calls OnHistoryEvent. Saving maps each
 * game path and lets CTrackSetSaver write the track and keep files as one set; the document is
 * marked saved in the saver's completion callback. Edits to AI sections, best lines and glTF
 * imports go through the command stack, and the handlers refresh the keep or model trees only
 * after the stack accepts a step.
 */
#include "CTrackDocCommands.h"

#include "CAddAISectionsCommand.h"
#include "CBfp.h"
#include "CBfpKeep.h"
#include "CCmdUI.h"
#include "CCommandIds.h"
#include "CCopyBestLineCommand.h"
#include "CCoreServices.h"
#include "CEditorPrompts.h"
#include "CReport.h"
#include "CDialogRunner.h"
#include "CFileBackups.h"
#include "CFileDialogs.h"
#include "CFileSaver.h"
#include "CFromTo.h"
#include "CGltfExportCommand.h"
#include "CGltfImportCommand.h"
#include "CImportGltfCommand.h"
#include "CKeepCsv.h"
#include "CLapFile.h"
#include "CBusyCursor.h"
#include "CGameFolder.h"
#include "CPathResolver.h"
#include "CRemoveAISectionsCommand.h"
#include "CText.h"
#include "CTrackSelector.h"
#include "CTrackTreeRefresh.h"
#include "CTrackSetSaver.h"
#include "CZelkaEditorDoc.h"
#include "IPrompts.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <ostream>

// Shares CFileSaver's backups instead of keeping a second set.
CFileBackups& CTrackDocCommands::Backups() { return CFileSaver::Backups(); }

void CTrackDocCommands::AddTo(CZelkaEditorDoc& doc)
{
    CCommandTable& table = doc.CommandTable();
    CZelkaEditorDoc* d = &doc;
    table.Add(ID_SAVE_TRACK, [d] { OnSaveTrack(*d); });
    table.Add(ID_REMOVE_AI_SECTIONS, [d] { OnRemoveAISections(*d); });
    table.Add(ID_ADD_AI_SECTIONS, [d] { OnAddAISections(*d); });
    table.Add(ID_COPY_BEST_TO_OVERTAKING, [d] { OnCopyBestLine(*d, 2); });
    table.Add(ID_COPY_BEST_TO_PASSING, [d] { OnCopyBestLine(*d, 3); });
    table.Add(ID_IMPORT_LAP, [d] { OnImportLapFile(*d); });
    table.Add(ID_EXPORT_CC_DATA, [d] { OnExportCCData(*d); });
    table.Add(ID_EXPORT_OBJ, [d] { OnExportWaveFront(*d); });
    table.Add(ID_EXPORT_GLTF, [d] { CGltfExportCommand::Run(*d); });
    table.Add(ID_IMPORT_GLTF, [d] { CGltfImportCommand::Run(*d); });
    // The event is passed on as an int; OnHistoryEvent compares it with the casts of
    // CCommandStack::Event values.
    doc.Commands().AddListener([d](CCommandStack::Event event, const CCommand* command) {
        OnHistoryEvent(*d, static_cast<int>(event), command);
    });
}

void CTrackDocCommands::OnSaveTrack(CZelkaEditorDoc& doc)
{
    const std::string dir = doc.Shell().GameDirectory();
    // Without a game directory no path can be mapped, so the user is asked to set one and this
    // save ends; the user must start it again.
    if (dir.empty()) {
        CEditorPrompts::Get().Error("You must set your Zelka Directory first");
        doc.Shell().AskForGameDirectory();
        return;
    }
    CTrackSelector selector(QString::fromStdString(dir), doc.Shell().DialogParent());
    selector.m_RequireTrack = true;
    // If the dialog is cancelled, or closed without a track, nothing is saved.
    if (CDialogRunner::Exec(selector) != QDialog::Accepted || !selector.HasTrack())
        return;
    SaveTrackFiles(doc, dir, selector.m_SelectedTrack.toStdString());
}

bool CTrackDocCommands::SaveTrackFiles(CZelkaEditorDoc& doc, const std::string& dir, const std::string& name)
{
    // Each file goes to its own writer whatever the game directory is
    // called.
    const std::string trackPath = CPathResolver::Map(CGameFolder::TrackFile(dir, name));
    const std::string keepPath = CPathResolver::Map(CGameFolder::KeepFile(dir, name));
    std::ostream& out = CCoreServices::Out();
    CBusyCursor busy;
    // The set is put in place whole or not at all, and only then is
    // anything shown.
    CTrackSetSaver saver(*doc.m_Track, *doc.m_Keep, doc.Shell());
    // A document without a keep file (a model) or without models (a keep
    // file opened alone) would write an empty file over the game's: that
    // file is left as it is.
    if (doc.m_Track->GetModelCount() == 0)
        out << "Not written (the document holds no models): " << trackPath << std::endl;
    else
        saver.AddTrack(trackPath);
    if (doc.m_Keep->IsEmpty())
        out << "Not written (the document holds no keep file): " << keepPath << std::endl;
    else
        saver.AddKeep(keepPath);
    // The progress text counts from one: index 0 of a two-file set shows "file 1 of 2". The
    // function returns whatever saver.Save returns.
    return saver.Save(
        [](const std::string& path, std::size_t index, std::size_t count) {
            return QString("Saving %1 (file %2 of %3)...").arg(QString::fromStdString(path)).arg(index + 1).arg(count);
        },
        [&doc] {
            // Everything the document holds is on disk: this is its save
            // point (its recovery data goes with it).
            doc.SetModifiedFlag(false);
            // The modified flag and the stack's saved mark are cleared in the same callback.
            doc.Commands().MarkSaved();
        });
}

CBfpKeep* CTrackDocCommands::AskSections(CZelkaEditorDoc& doc, int defaultFrom, int defaultTo, int& from, int& to)
{
    CBfpKeep* keep = doc.m_Keep.get();
    // A missing keep and a keep without AI lines get the same message; both refusal paths update
    // the views before returning null.
    if (!keep || !keep->HasAILines()) {
        CEditorPrompts::Get().Message(CBfpKeep::NoAIText());
        doc.UpdateAllViews();
        return nullptr;
    }
    CFromTo dialog(doc.Shell().DialogParent());
    dialog.SetValues(defaultFrom, defaultTo);
    if (CDialogRunner::Exec(dialog) != QDialog::Accepted) {
        doc.UpdateAllViews();
        return nullptr;
    }
    // from and to are written only on OK; when null is returned, they keep the caller's values.
    from = dialog.m_From;
    to = dialog.m_To;
    return keep;
}

void CTrackDocCommands::OnRemoveAISections(CZelkaEditorDoc& doc)
{
    int from = 0, to = 0;
    // Removal offers the range 0 to 10 by default.
    CBfpKeep* keep = AskSections(doc, 0, 10, from, to);
    if (!keep)
        return;
    // The keep tree is rebuilt only when the stack accepts the command; DataChanged runs either
    // way.
    if (doc.Commands().Do(std::make_unique<CRemoveAISectionsCommand>(keep, from, to)))
        CTrackTreeRefresh::RefreshKeepTree(doc);
    doc.DataChanged();
}

void CTrackDocCommands::OnAddAISections(CZelkaEditorDoc& doc)
{
    int index = 0, count = 0;
    // When adding, the dialog's two values are read as a start index and a count, both 0 by
    // default.
    CBfpKeep* keep = AskSections(doc, 0, 0, index, count);
    if (!keep)
        return;
    // The check runs before Do, on the keep as it is now, so a refused add can be explained; an
    // empty message shows no box.
    const CBfpKeep::AddCheck check = keep->CheckAddAISections(index, count);
    if (doc.Commands().Do(std::make_unique<CAddAISectionsCommand>(keep, index, count))) {
        CTrackTreeRefresh::RefreshKeepTree(doc);
    } else {
        const std::string message = CBfpKeep::AddCheckMessage(check);
        if (!message.empty())
            CEditorPrompts::Get().Message(message);
    }
    doc.DataChanged();
}

void CTrackDocCommands::OnHistoryEvent(CZelkaEditorDoc& doc, int event, const CCommand* command)
{
    // Undo and redo are handled alike: the step's command is passed in both cases.
    const bool undoRedo = event == static_cast<int>(CCommandStack::Event::Undone) ||
                          event == static_cast<int>(CCommandStack::Event::Redone);
    const bool sections =
        dynamic_cast<const CAddAISectionsCommand*>(command) || dynamic_cast<const CRemoveAISectionsCommand*>(command);
    const auto* import = dynamic_cast<const CImportGltfCommand*>(command);
    const bool reshaped = import && import->Reshapes();
    // Sections (and sub-objects) that come or go take their points along:
    // a selected one that is no longer in the data is let go.
    if ((sections || reshaped) && doc.m_SelectedPoint && !doc.HoldsPoint(doc.m_SelectedPoint))
        doc.m_SelectedPoint = nullptr;
    // A Done step refreshes the entry texts only when no drag is open; undo and redo always
    // refresh them.
    const bool done = event == static_cast<int>(CCommandStack::Event::Done);
    // The entries of points show where the points are now; a drag's steps
    // are shown once it ends.
    if (undoRedo || (done && !doc.Commands().IsDragOpen()))
        doc.RefreshTreeTexts();
    // Done steps stop here, because the caller of Do refreshes the trees itself, as
    // OnAddAISections and the glTF import do.
    if (!undoRedo)
        return;
    if (sections)
        CTrackTreeRefresh::RefreshKeepTree(doc);
    if (reshaped)
        CTrackTreeRefresh::RefreshModelTrees(doc);
    // Reached only for undo or redo, whatever the command was.
    doc.DataChanged();
}

void CTrackDocCommands::OnCopyBestLine(CZelkaEditorDoc& doc, int target)
{
    // Without a keep, nothing is queued, but DataChanged still runs.
    if (doc.m_Keep)
        doc.Commands().Do(std::make_unique<CCopyBestLineCommand>(doc.m_Keep.get(), target));
    doc.DataChanged();
}

void CTrackDocCommands::OnImportLapFile(CZelkaEditorDoc& doc)
{
    // The game keeps its recorded laps in its Laps folder.
    CFileDialogs::Place place;
    place.key = "ImportLap";
    const std::string dir = doc.Shell().GameDirectory();
    if (!dir.empty())
        place.folder = QString::fromStdString(CPathResolver::Map(CGameFolder::LapFolder(dir)));
    QString path = CFileDialogs::Open(doc.Shell().DialogParent(), "Import Lap File", "*.lap", "lap",
                                      "Zelka Lap Files (*.lap)", place);
    if (path.isEmpty())
        return;
    ImportLapFile(doc, path.toStdString());
}

bool CTrackDocCommands::ImportLapFile(CZelkaEditorDoc& doc, const std::string& path)
{
    auto lap = std::make_unique<CLapFile>();
    std::string error;
    // A failed load adds nothing to the tree or to the document.
    if (!lap->Load(path, &error)) {
        CEditorPrompts::Get().Message(CText::Format("Failed to open Lap File %s", path.c_str()));
        return false;
    }
    if (ITreeSink* tree = doc.Tree())
        doc.AdoptFileEntry(lap->FillTree(tree->GetRootEntry(), *tree));
    doc.AddLap(std::move(lap));
    return true;
}

void CTrackDocCommands::OnExportCCData(CZelkaEditorDoc& doc)
{
    if (!doc.m_Keep || !doc.m_Keep->HasAILines()) {
        CEditorPrompts::Get().Message(CBfpKeep::NoAIText());
        return;
    }
    CFileDialogs::Place place;
    place.key = "ExportCCData";
    // The fallback is the folder of the document's file.
    place.fallback = QFileInfo(doc.GetPathName()).absolutePath();
    QString path = CFileDialogs::Save(doc.Shell().DialogParent(), "Export CC Data", "ccout.csv", "csv",
                                      "Comma Seperated (*.csv)", place);
    if (path.isEmpty())
        return;
    // CKeepCsv reports "Cannot Open CSV file" when the file cannot be
    // written.
    CReport report;
    // The report is shown whether or not the export succeeded; only a success is also written to
    // the output window.
    const bool exported = CKeepCsv::Export(*doc.m_Keep, path.toStdString(), nullptr, &report);
    CEditorPrompts::Show(report);
    if (exported)
        CCoreServices::Out() << "Exported the AI lines to " << path.toStdString() << std::endl;
}

std::string CTrackDocCommands::WaveFrontPath(const CZelkaEditorDoc& doc)
{
    // For example, a document at "C:/t/alpine.bfp" exports to "C:/t/test.obj"; an unsaved one
    // exports to the current folder.
    QString folder = doc.GetPathName().isEmpty() ? QDir::currentPath() : QFileInfo(doc.GetPathName()).absolutePath();
    return QDir(folder).filePath("test.obj").toStdString();
}

void CTrackDocCommands::OnExportWaveFront(CZelkaEditorDoc& doc)
{
    const std::string path = WaveFrontPath(doc);
    std::string error;
    int faces = 0;
    std::ostream& out = CCoreServices::Out();
    // faces is written only into the success line.
    if (doc.m_Track->ExportObj(path, &error, &faces))
        out << "Exported " << faces << " faces as WaveFront to " << path << std::endl;
    else
        out << "Cannot write " << path << ": " << error << std::endl;
}
