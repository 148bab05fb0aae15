/*
 * POSIX forms of the native file calls, mostly thin wrappers: UTF-8 paths go straight to the
 * system, replacing is a rename within the folder, and failures are reported as strerror text.
 */
#include "CNativeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::FILE* CNativeFile::Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool CNativeFile::Replace(const std::string& source, const std::string& target, std::string* reason)
{
    std::error_code ec;
    // On POSIX, rename replaces an existing target in one step, which gives Replace its
    // all-or-nothing rule.
    fs::rename(fs::u8path(source), fs::u8path(target), ec);
    if (ec && reason)
        *reason = ec.message();
    return !ec;
}

bool CNativeFile::HardLink(const std::string& existing, const std::string& name, std::string* reason)
{
    if (::link(existing.c_str(), name.c_str()) == 0)
        return true;
    if (reason)
        *reason = Reason(errno);
    return false;
}

unsigned long CNativeFile::LinkCount(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<unsigned long>(st.st_nlink);
}

bool CNativeFile::IsReadOnly(const std::string& path)
{
    std::error_code ec;
    fs::file_status st = fs::status(fs::u8path(path), ec);
    if (ec || !fs::exists(st))
        return false;
    // The mode first: the system lets a privileged user write any file,
    // but a file that nobody may write is meant to stay as it is.
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((st.permissions() & write) == fs::perms::none)
        return true;
    // Otherwise the system decides for this user. Only permission and read-only file system errors
    // count, so any other failure of access reports the file as writable.
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

int CNativeFile::CopyInto(std::FILE* file, int descriptor, std::size_t size)
{
#if defined(__linux__)
    if (descriptor < 0)
        return -1;
    // The stream's buffered bytes go to the file first, so the copied bytes land after them.
    if (std::fflush(file) != 0)
        return errno ? errno : EIO;
    const int out = fileno(file);
    // An explicit source offset copies from the start of the source without moving the source's
    // own file position.
    loff_t from = 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = copy_file_range(descriptor, &from, out, nullptr, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Only a refusal on the first call means no copy is possible; the same error later, after
        // some bytes have gone, is returned as a failure.
        if (n < 0 && done == 0 &&
            (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
            return -1; // not between these files: nothing was written
        if (n <= 0)
            return n < 0 ? errno : EIO; // the source ended early
        done += static_cast<std::size_t>(n);
    }
    // The stream writes on after what the system appended.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return errno ? errno : EIO;
    return 0;
#else
    (void)file;
    (void)descriptor;
    (void)size;
    return -1;
#endif
}

bool CNativeFile::FlushToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

std::string CNativeFile::Reason(int err)
{
    return err ? std::string(std::strerror(err)) : std::string("unknown error");
}

int CNativeFile::LastError() { return errno; }
