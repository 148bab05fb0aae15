#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A file written in full or not at all: bytes go to a temporary file in the
// target's folder, and Commit renames it over the target. A file that is
// neither committed nor written successfully is removed again, leaving the
// target untouched.
//
// What the user protected or linked stays so:
// - a file that is read-only (no write permission in its mode, whoever runs
//   the program, or none for this user; on Windows the read-only
//   attribute) is not replaced: Open fails with "PATH is read-only";
// - a symbolic link (or a chain of them) is written through: the file it
//   finally names is replaced, with the temporary file beside it, and the
//   link stays. A link to nothing creates the file it names (when that
//   file's folder exists);
// - the replaced file keeps its permissions.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open(const std::string& path, std::string* error);
    bool Write(const void* data, std::size_t n);
    // Appends the first size bytes of the open file behind descriptor,
    // copied by the system from file to file. False with nothing written
    // where the system cannot (the caller writes the bytes itself then);
    // true otherwise, a failure on the way (the source shorter than size
    // included) being kept for Commit.
    bool CopyFrom(int descriptor, std::size_t size);
    // Flushes and closes the temporary file: it is complete, and only the
    // rename is left. False (with the reason, the temporary file removed)
    // when anything failed on the way. Files saved as a set are all
    // finished before the first of them is renamed.
    bool Finish(std::string* error);
    // Finishes (when not done yet) and renames into place; false (with the
    // reason) when anything failed on the way, the target then being
    // untouched.
    bool Commit(std::string* error);
    void Abort();

    // The file a save to path writes: path itself, or for a symbolic link
    // the file at the end of its chain. False (with the reason) for a chain
    // that loops or cannot be read.
    static bool ResolveLinks(const std::string& path, std::string& target, std::string* error);
    // Whether an existing file may not be replaced: its mode gives nobody
    // write permission, or this user has none (on Windows: it has the
    // read-only attribute).
    static bool IsReadOnly(const std::string& path);
    // Whether a save to path can replace what is there (or create it):
    // false, with the reason Open would give, for a read-only file, a
    // link chain that cannot be followed or a folder this user cannot
    // write into. Nothing is written.
    static bool CanReplace(const std::string& path, std::string* error);

private:
    std::string m_Path;   // as the caller named it, for messages
    std::string m_Target; // the file replaced
    std::string m_Temp;
    std::FILE* m_File = nullptr;
    int m_Error = 0;
    bool m_Finished = false;
};
