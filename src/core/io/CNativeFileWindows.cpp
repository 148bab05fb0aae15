/*
 * Windows forms of the native file calls: each UTF-8 path is turned into a wide name at the call,
 * and Windows error codes are translated to C library numbers so that Reason gives the same text
 * as on POSIX. No system copy exists here, so CopyInto always declines.
 */
#include "CNativeFile.h"

#include <cerrno>
#include <cstring>

#include <windows.h>

#include <io.h>
#include <process.h>

std::wstring CNativeFile::Wide(const std::string& path)
{
    if (path.empty())
        return std::wstring();
    // The first call only measures the wide length; a path that fails to convert comes back empty.
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

std::string CNativeFile::Utf8(const std::wstring& name)
{
    if (name.empty())
        return std::string();
    // The name is measured first and converted second, as in Wide; a name that fails to convert
    // gives an empty string.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

namespace {
// The C library's number for a Windows error, so that messages read as on
// other systems.
int FromWindows(DWORD code)
{
    // Codes not listed all become EIO, whose text is a generic input/output error.
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    default:
        return EIO;
    }
}

bool IsFolder(const std::wstring& name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A name whose attributes cannot be read counts as no folder, so Open goes on and reports the
    // system's own error.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

std::FILE* CNativeFile::Open(const std::string& path, const char* mode)
{
    const std::wstring name = Wide(path);
    // A folder cannot be read or written as a file: say so as other
    // systems do, not with Windows' "permission denied".
    if (IsFolder(name)) {
        errno = EISDIR;
        return nullptr;
    }
    // The mode is plain ASCII, so the UTF-8 conversion serves for it too.
    return _wfopen(name.c_str(), Wide(mode).c_str());
}

bool CNativeFile::Replace(const std::string& source, const std::string& target, std::string* reason)
{
    // The target is replaced if it exists, and the write-through flag makes the call return only
    // once the move has reached the disk.
    if (MoveFileExW(Wide(source).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (reason)
        *reason = Reason(LastError());
    return false;
}

bool CNativeFile::HardLink(const std::string& existing, const std::string& name, std::string* reason)
{
    // CreateHardLinkW takes the new name first, the reverse of the order of this method's
    // arguments.
    if (CreateHardLinkW(Wide(name).c_str(), Wide(existing).c_str(), nullptr))
        return true;
    if (reason)
        *reason = Reason(LastError());
    return false;
}

unsigned long CNativeFile::LinkCount(const std::string& path)
{
    // Opened for its information only: no access to the bytes, and every
    // other user's access shared.
    HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ok ? static_cast<unsigned long>(info.nNumberOfLinks) : 0;
}

bool CNativeFile::IsReadOnly(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // Folders are never reported read-only, whatever their attribute, and a name whose attributes
    // cannot be read is not read-only either.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}

int CNativeFile::CopyInto(std::FILE*, int, std::size_t) { return -1; }

bool CNativeFile::FlushToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

std::string CNativeFile::Reason(int err)
{
    return err ? std::string(std::strerror(err)) : std::string("unknown error");
}

// GetLastError holds only the latest failure, so this must be called straight after the call that
// failed.
int CNativeFile::LastError() { return FromWindows(GetLastError()); }
