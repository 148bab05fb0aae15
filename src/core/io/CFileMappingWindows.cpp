#include "CFileMapping.h"

#include "CNativeFile.h"

#include <windows.h>

// Windows refuses to replace or delete a file while a view of it is mapped
// (CreateFileMapping/MapViewOfFile), and a document keeps the bytes it was
// read from until it goes: saving a track over the file it came from, the
// commonest save of all, would then fail. So on Windows every file is read
// into memory (the caller's fallback); here it is only opened, for the
// message when that fails.

CFileMapping::~CFileMapping() { Unmap(); }

CFileMapping::Result CFileMapping::Map(const std::string& path, std::string* error)
{
    Unmap();
    const std::wstring name = CNativeFile::Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Result::Unmappable; // reading it says what it is
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error)
            *error = "cannot open " + path + ": " + CNativeFile::Reason(CNativeFile::LastError());
        return Result::Failed;
    }
    CloseHandle(file);
    return Result::Unmappable;
}

void CFileMapping::Unmap()
{
    m_Data = nullptr;
    m_Size = 0;
}

bool CFileMapping::Unchanged() const { return false; }

void CFileMapping::ReleaseBefore(std::size_t) {}

int CFileMapping::Descriptor() const { return -1; }
