#pragma once

#include <functional>
#include <set>
#include <string>

// Numbered backups of game files that a save is about to replace: the first
// time in a run that a file is replaced, the file as it was is copied into
// the folder "ZelkaEditor Backups" beside it as "<name>.<n>.bak", n one more
// than the highest kept; only the newest five backups of a file are kept.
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
        std::string error;
        // The line for the output window; empty when there is nothing to say.
        std::string message;
    };

    // Keeps the backup of path if this run has not yet done so.
    Result Keep(const std::string& path);

    // Keep, and on failure asks "Save anyway?" through ask (no ask: No).
    // True when the save should go ahead (also when it cannot replace the
    // file: the save then fails and says why); result (optional) receives
    // the outcome for the output window.
    using Question = std::function<bool(const std::string& text)>;
    bool BeforeSave(const std::string& path, Result* result = nullptr, const Question& ask = nullptr);
    // The save that result was kept for did not replace path after all:
    // the backup it made goes again (it holds what the file still holds),
    // and the next save of path keeps one as the first of the run would.
    void Withdraw(const std::string& path, const Result& result);

    // Path of backup n of path (without checking anything).
    static std::string BackupPath(const std::string& path, int n);
    // The numbers of the backups of path that exist, lowest first.
    static std::set<int> ExistingNumbers(const std::string& path);

    // Forgets which files were backed up (a new run, for tests).
    void Reset() { m_Done.clear(); }

private:
    static std::string Key(const std::string& path);

    std::set<std::string> m_Done;
};
