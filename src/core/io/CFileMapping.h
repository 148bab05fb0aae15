#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A whole regular file mapped read-only into memory, the file kept open
// with it so that a change of the file can be noticed. One place for the
// system's calls: a POSIX form (mmap, CFileMappingPosix.cpp) and a Windows
// form (CFileMappingWindows.cpp), which maps nothing: Windows would not let
// a save replace a file that is mapped, so there every file is read.
class CFileMapping {
public:
    CFileMapping() = default;
    ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    enum class Result {
        Mapped,     // Data and Size are the file's bytes
        Unmappable, // an empty file, no regular file, or the system would not map it: read it instead
        Failed,     // the file cannot be opened (error says why)
    };
    Result Map(const std::string& path, std::string* error);
    void Unmap();

    const std::uint8_t* Data() const { return m_Data; }
    std::size_t Size() const { return m_Size; }

    // Whether the file is still as mapped: its size and modification time
    // have not moved.
    bool Unchanged() const;
    // The pages of the bytes before offset may leave memory (they come back
    // from the file when read again); nothing where the system has no such
    // hint.
    void ReleaseBefore(std::size_t offset);
    // The open file's descriptor for the system's file-to-file copy, or -1
    // where there is none.
    int Descriptor() const;

private:
    const std::uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    void* m_View = nullptr;
    int m_Descriptor = -1; // the open file
    long long m_ModifiedSeconds = 0;
    long m_ModifiedNanoseconds = 0;
};
