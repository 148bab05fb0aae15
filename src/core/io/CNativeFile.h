#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The system's file calls behind the core's readers and writers, in one
// place: a POSIX form (CNativeFilePosix.cpp) and a Windows form
// (CNativeFileWindows.cpp). Paths are UTF-8 everywhere; the Windows form
// turns them into the system's wide names only at the call.
class CNativeFile {
public:
    // std::fopen for a UTF-8 path (mode as fopen's, "rb" or "wb").
    static std::FILE* Open(const std::string& path, const char* mode);

    // Puts the complete file source in the place of target, in one step:
    // target then names either its old bytes or all of source's, never a
    // mix. Both are in the same folder. False with the reason when the
    // system refused (source is then still there).
    static bool Replace(const std::string& source, const std::string& target, std::string* reason);

    // Gives the existing file a second name in the same file system: both
    // names then hold the same bytes, without a copy. False with the
    // reason where the system or the file system cannot (name exists, a
    // file system without hard links, another device); nothing is made
    // then.
    static bool HardLink(const std::string& existing, const std::string& name, std::string* reason);
    // How many names the existing file has (1 for a file that has no hard
    // links to it); 0 when that cannot be told.
    static unsigned long LinkCount(const std::string& path);

    // Whether the system marks the existing file read-only for this user:
    // on POSIX no write permission in its mode for anybody, or none for
    // this user; on Windows the read-only attribute.
    static bool IsReadOnly(const std::string& path);

    // Appends the first size bytes of the open file behind descriptor to
    // file, copied by the system from file to file: 0 when done, a C
    // library error number when it failed on the way (the source ending
    // early included), -1 with nothing written where the system cannot
    // copy between these files (always on Windows).
    static int CopyInto(std::FILE* file, int descriptor, std::size_t size);

    // Writes what the system still holds of the open file to the disk.
    static bool FlushToDisk(std::FILE* file);

    // The text of a C library error number, as the messages show it.
    static std::string Reason(int err);
    // The error of the last failed system call as a C library error number
    // (Windows' own codes are translated to the nearest one).
    static int LastError();

#if defined(_WIN32)
    // A UTF-8 path as the system's wide name; "\" and "/" both separate.
    static std::wstring Wide(const std::string& path);
    // A wide name as UTF-8.
    static std::string Utf8(const std::wstring& name);
#endif
};
