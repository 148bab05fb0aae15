#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A file written in full or not at all: bytes go to a temporary file in the
// target's folder, and Commit renames it over the target. A file that is
// neither committed nor written successfully is removed again, leaving the
// target untouched.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open(const std::string& path, std::string* error);
    bool Write(const void* data, std::size_t n);
    // Flushes, closes and renames into place; false (with the reason) when
    // anything failed on the way, the target then being untouched.
    bool Commit(std::string* error);
    void Abort();

private:
    std::string m_Path;
    std::string m_Temp;
    std::FILE* m_File = nullptr;
    int m_Error = 0;
};
