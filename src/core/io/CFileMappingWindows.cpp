#include "CFileMapping.h"

#include "CNativeFile.h"

#include <windows.h>

namespace {
long long Ticks(const FILETIME& t)
{
    return static_cast<long long>((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}
} // namespace

CFileMapping::~CFileMapping() { Unmap(); }

CFileMapping::Result CFileMapping::Map(const std::string& path, std::string* error)
{
    Unmap();
    const std::wstring name = CNativeFile::Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Result::Unmappable; // reading it says what it is
    // Others may go on reading and replacing the file (a save replaces it by
    // its new version while this one is mapped).
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error)
            *error = "cannot open " + path + ": " + CNativeFile::Reason(CNativeFile::LastError());
        return Result::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        const ULONGLONG size = (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (size > 0 && size <= ULONGLONG(SIZE_MAX)) {
            HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
            void* view = section ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0) : nullptr;
            if (view) {
                m_Handle = file;
                m_Section = section;
                m_View = view;
                m_Size = static_cast<std::size_t>(size);
                m_Data = static_cast<const std::uint8_t*>(view);
                m_ModifiedSeconds = Ticks(info.ftLastWriteTime);
                m_ModifiedNanoseconds = 0;
                return Result::Mapped;
            }
            if (section)
                CloseHandle(section);
        }
    }
    CloseHandle(file);
    return Result::Unmappable;
}

void CFileMapping::Unmap()
{
    if (m_View)
        UnmapViewOfFile(m_View);
    if (m_Section)
        CloseHandle(static_cast<HANDLE>(m_Section));
    if (m_Handle)
        CloseHandle(static_cast<HANDLE>(m_Handle));
    m_View = nullptr;
    m_Section = nullptr;
    m_Handle = nullptr;
    m_Data = nullptr;
    m_Size = 0;
}

bool CFileMapping::Unchanged() const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!m_Handle || !GetFileInformationByHandle(static_cast<HANDLE>(m_Handle), &info))
        return false;
    const ULONGLONG size = (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return size == m_Size && Ticks(info.ftLastWriteTime) == m_ModifiedSeconds;
}

// Windows keeps mapped pages of a file as a cache it trims itself.
void CFileMapping::ReleaseBefore(std::size_t) {}

int CFileMapping::Descriptor() const { return -1; }
