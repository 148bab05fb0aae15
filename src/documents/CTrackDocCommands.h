#pragma once

#include <string>

class CBfpKeep;
class CFileBackups;
class CZelkaEditorDoc;
class QWidget;

// The track document's commands that save, change the AI sections, import
// laps and export: each runs its dialogs through CDialogRunner and tells the
// user through the prompts, and changes the data through the document's
// command stack.
class CTrackDocCommands {
public:
    // Declares these commands of doc in its command table, and lets doc's
    // views and tree follow the steps of its history (OnHistoryEvent).
    static void AddTo(CZelkaEditorDoc& doc);

    // "Save Track...": Track Selector on the game directory, then
    // SaveTrackFiles.
    static void OnSaveTrack(CZelkaEditorDoc& doc);
    // Writes the track model file to <dir>\Data\BigFiles\Tracks\<name>.bfp
    // and the keep file to <dir>\Data\BigFiles\Data\<name>_Keep.bfp; each
    // safely, each failure in a message box naming the file. A file the
    // document does not hold (no models, no keep file) is not written over
    // the game's. True when nothing failed.
    static bool SaveTrackFiles(CZelkaEditorDoc& doc, const std::string& dir, const std::string& name);

    static void OnRemoveAISections(CZelkaEditorDoc& doc);
    // "No Keep File i.e. No AI" or the From/To Selection dialog; the keep
    // file and the two values on OK, null otherwise.
    static CBfpKeep* AskSections(CZelkaEditorDoc& doc, int defaultFrom, int defaultTo, int& from, int& to);
    static void OnAddAISections(CZelkaEditorDoc& doc);
    // "Copy Best to Overtaking" (target 2), "Copy Best to Passing" (3).
    static void OnCopyBestLine(CZelkaEditorDoc& doc, int target);
    static void OnImportLapFile(CZelkaEditorDoc& doc);
    // Reads the lap file into the document; false (after saying so) when
    // it cannot be read.
    static bool ImportLapFile(CZelkaEditorDoc& doc, const std::string& path);
    static void OnExportCCData(CZelkaEditorDoc& doc);
    static void OnExportWaveFront(CZelkaEditorDoc& doc);
    // Where "Export WaveFront (*.obj)" writes: "test.obj" in the folder of
    // the document's file, else in the current folder.
    static std::string WaveFrontPath(const CZelkaEditorDoc& doc);

    // The document's history changed (its listener): views and the keep
    // file's branches follow an undone or redone step.
    static void OnHistoryEvent(CZelkaEditorDoc& doc, int event, const class CCommand* command);

    // The backups of game files replaced by saves in this run.
    static CFileBackups& Backups();
};
