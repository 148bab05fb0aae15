#pragma once

#include "CFileMapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAtomicFile;

// A file's bytes for reading: mapped into memory where the system allows,
// read into a buffer elsewhere.
class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    bool Open(const std::string& path, std::string* error);
    void Close();
    // The bytes before offset are read: their pages may leave memory (they
    // come back from the file if read again).
    void ReleaseBefore(std::size_t offset);

    const std::uint8_t* Data() const { return m_Data; }
    std::size_t Size() const { return m_Size; }

    // Whether the bytes are still those of the file as it is: false once
    // the file was changed in place (its size or modification time moved)
    // or can no longer be checked. A file replaced by another one under its
    // name leaves the mapped one as it was. Bytes read into a buffer are a
    // copy and stay as read.
    bool Unchanged() const;

    // Appends the bytes to file: copied by the system from the file read
    // where it can, else from memory a piece at a time, each piece's pages
    // let go once written (the copy then adds no more than a piece to the
    // memory in use).
    void WriteTo(CAtomicFile& file);

private:
    const std::uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    CFileMapping m_Map;
    std::vector<std::uint8_t> m_Buffer;
};
