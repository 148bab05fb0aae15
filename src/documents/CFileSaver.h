#pragma once

#include "CFileSetWriter.h"

#include <functional>
#include <string>

class CRecoveryFolder;

// The one way a document's file is written: whatever the document (track,
// keep file, model, archive) and whichever command (Save, Save As, Save
// Track, closing with Save), the file that is replaced is kept as a backup
// first, once a run, and the output window names the backup and the file
// written. A save that does not replace the file leaves no backup; its
// writer then fails and says why.
class CFileSaver {
public:
    // Writes path with write (the file class's own Save; write shows what
    // it reports when it fails). False when the user declined a save
    // without a backup or the writer failed.
    static bool Save(const std::string& path, const std::function<bool(const std::string&)>& write);

    // The hooks of a set of files written as one (CFileSetWriter with
    // Backups()): the mark of the set in recovery (when there is a
    // recovery folder), the temporary files of killed saves named in the
    // output window as they go, and "Save anyway?" when no backup could be
    // kept. Progress is the caller's.
    static CFileSetWriter::Hooks SetHooks(CRecoveryFolder* recovery);

    // The backups of the files replaced in this run.
    static CFileBackups& Backups();
    // The question of a save that could keep no backup ("Save anyway?"),
    // asked in a Yes/No box; true for Yes.
    static bool SaveAnyway(const std::string& question);
    // Removes the temporary files of killed saves in the folder of path
    // and in its backup folder, saying so in the output window.
    static void RemoveStaleTemps(const std::string& path);

private:
    static void SayRemoved(const std::string& removed);
    // Whether a save goes on without the backup that could not be kept
    // (asking the user when the backup failed).
    static bool GoWithoutBackup(const std::string& path, const CFileBackups::Result& backup);
};
