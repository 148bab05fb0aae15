#pragma once

#include "CFileBackups.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAtomicFile;

// Puts new contents over a set of files as one step, as far as files allow:
// 1. every file is written in full to a temporary file beside it (what
//    saves killed half way left beside the files goes first);
// 2. the files about to be replaced are kept as backups (CFileBackups);
// 3. the temporary files are renamed into place, one right after the other.
// A failure before the renames replaces nothing and takes back the backups
// the set made; a rename that fails leaves the files renamed before it in
// place (with their backups) and the rest as they were (without). A file
// given as bytes that equal what is on disk is left alone: nothing written,
// no backup.
//
// What the caller shows and records goes through Hooks: the writer says
// nothing itself.
class CFileSetWriter {
public:
    // Writes a file's new contents into the temporary file: opens it on the
    // path given (CAtomicFile::Open) and writes everything, without
    // finishing it. False with the reason when it could not.
    using Writer = std::function<bool(const std::string& path, CAtomicFile& file, std::string* error)>;

    enum class State {
        Pending,      // not reached
        Unchanged,    // its bytes are on disk already: left alone
        Placed,       // renamed into place
        WriteFailed,  // its temporary file could not be written (error says why)
        NoBackup,     // no backup could be kept and the save did not go ahead
        RenameFailed, // its rename failed (error says why): the file is as it was
        NotWritten,   // another file failed before the renames: left as it was
        NotPlaced,    // another file's rename failed first: left as it was
    };

    struct File {
        std::string path;
        Writer write;                    // empty: the bytes below are written
        std::vector<std::uint8_t> bytes; // compared with the disk first
        State state = State::Pending;
        std::string error;
        // What the backup unit did for this file (status NoFile when it
        // was not asked).
        CFileBackups::Result backup;
    };

    struct Hooks {
        // Before the first file is written, with the paths to be written
        // (not called when every file is unchanged).
        std::function<void(const std::vector<std::string>& paths)> begin;
        // Every temporary file is complete and every backup kept: the
        // renames begin. The backups made, in the order of the files.
        std::function<void(const std::vector<std::string>& backups)> placing;
        // The set is done, in place or not (called when begin was).
        std::function<void()> end;
        // Before the temporary file of path is written (index of count);
        // once more with an empty path and count 0 when the writing is over.
        std::function<void(const std::string& path, std::size_t index, std::size_t count)> progress;
        // A temporary file that a save cut short left behind was removed.
        std::function<void(const std::string& removed)> removedStale;
        // No backup of path could be kept (backup.status Failed), or the
        // backup unit found that the file cannot be replaced (CannotSave):
        // true lets the save go on without a backup. Without this hook the
        // set is not written.
        std::function<bool(const std::string& path, const CFileBackups::Result& backup)> withoutBackup;
    };

    explicit CFileSetWriter(CFileBackups& backups) : m_Backups(backups) {}

    // Adds a file written from bytes, left alone when they are on disk
    // already; returns its index in Files().
    std::size_t Add(const std::string& path, std::vector<std::uint8_t> bytes);
    // Adds a file written by write (always written); returns its index.
    std::size_t Add(const std::string& path, Writer write);

    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }

    // Writes the set. True when every file is in place or was unchanged;
    // Files() tells what happened to each.
    bool Write();

    const std::vector<File>& Files() const { return m_Files; }
    // Whether at least one file was renamed into place.
    bool AnyPlaced() const;
    // The first file that failed itself (write, backup or rename), or
    // nullptr.
    const File* Failure() const;

private:
    void RemoveStaleTemps(const std::string& path) const;
    // Every file still pending gets state, and the backups kept for the
    // files not in place (askedBackup, by index) go again.
    void Settle(State state, const std::vector<bool>& askedBackup);

    CFileBackups& m_Backups;
    Hooks m_Hooks;
    std::vector<File> m_Files;
};
