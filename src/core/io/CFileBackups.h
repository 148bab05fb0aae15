#pragma once

#include <functional>
#include <set>
#include <string>

// Backups of game files that a save is about to replace, in the folder
// "ZelkaEditor Backups" beside the file:
// - "<name>.<n>.bak": the first time in a run that a file is replaced, the
//   file as it was, n one more than the highest kept; only the newest five
//   numbered backups of a file are kept;
// - "<name>.original.bak": the file as it was before this program first
//   replaced it. It is never rotated away: it stays until the user deletes
//   it. It is made with backup 1 (the first), and from backup 1 for as long
//   as that one is kept and the original is missing (backups made before
//   there were originals, one deleted early); otherwise a deleted original
//   is made again only when no numbered backup of the file is left.
//
// Saves put a complete new file in place under the old name, so the old
// file's bytes are never written again: a backup is a second name (a hard
// link) of the old file where the file system allows one, which costs no
// copy. It is a copy where the file system has no hard links, and for a file
// that already has other names (another program may change those in place).
//
// A backup that cannot be made does not touch the original. The save then
// goes ahead only when the user says so (BeforeSave's question): refusing outright
// would trap the user's edits, saving silently would give up the safety the
// backup is for. The next save of that file tries the backup again.
class CFileBackups {
public:
    static constexpr int kMaxBackups = 5;
    static const char* FolderName() { return "ZelkaEditor Backups"; }

    enum class Status {
        NoFile,     // nothing to replace: the save creates the file
        DoneBefore, // a backup was kept earlier in this run
        Kept,       // backupPath holds the file as it was
        Failed,     // no backup; error says why
        CannotSave, // no backup: the save cannot replace the file (error
                    // says why) and will fail with that reason
    };
    struct Result {
        Status status = Status::NoFile;
        std::string backupPath;
        // The original backup when this call made it, else empty.
        std::string originalPath;
        // backupPath is a second name of the file, not a copy.
        bool linked = false;
        std::string error;
        // The lines for the output window (a second one names the original
        // when it was made); empty when there is nothing to say.
        std::string message;
    };

    // Keeps the backup of path if this run has not yet done so. Nothing is
    // left behind when it fails: no backup, and no folder it made.
    Result Keep(const std::string& path);

    // Keep, and on failure asks "Save anyway?" through ask (no ask: No).
    // True when the save should go ahead (also when it cannot replace the
    // file: the save then fails and says why); result (optional) receives
    // the outcome for the output window.
    using Question = std::function<bool(const std::string& text)>;
    bool BeforeSave(const std::string& path, Result* result = nullptr, const Question& ask = nullptr);
    // The question BeforeSave asks when no backup could be kept.
    static std::string SaveAnywayText(const std::string& path, const Result& result);
    // The save that result was kept for did not replace path after all:
    // the backups it made go again (they hold what the file still holds),
    // and so does the backup folder when this object made it and it is
    // empty then; the next save of path keeps one as the first of the run
    // would.
    void Withdraw(const std::string& path, const Result& result);

    // Path of backup n of path (without checking anything).
    static std::string BackupPath(const std::string& path, int n);
    // Path of the original backup of path (without checking anything).
    static std::string OriginalPath(const std::string& path);
    // The numbers of the backups of path that exist, lowest first.
    static std::set<int> ExistingNumbers(const std::string& path);

    // Forgets which files were backed up (a new run, for tests).
    void Reset()
    {
        m_Done.clear();
        m_MadeFolders.clear();
    }

private:
    static std::string Key(const std::string& path);
    static std::string InFolder(const std::string& path, const std::string& name);
    // Removes the backup folder of path when this object made it and
    // nothing is in it.
    void RemoveFolderIfMadeAndEmpty(const std::string& path);

    std::set<std::string> m_Done;
    std::set<std::string> m_MadeFolders;
};
