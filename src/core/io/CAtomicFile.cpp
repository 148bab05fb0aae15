#include "CAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define ZELKA_GETPID _getpid
#else
#include <unistd.h>
#define ZELKA_GETPID getpid
#endif
#if defined(__linux__)
#include <sys/types.h>
#endif

namespace fs = std::filesystem;

namespace {
std::atomic<unsigned> g_tempCounter{0};

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::string Reason(int err) { return err ? std::string(std::strerror(err)) : std::string("unknown error"); }
} // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

bool CAtomicFile::ResolveLinks(const std::string& path, std::string& target, std::string* error)
{
    fs::path at = fs::u8path(path);
    for (int links = 0;; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)))
            break; // a file, a folder, or nothing there
        if (links == kMaxLinks) {
            if (error)
                *error = "cannot write " + path + ": " + Reason(ELOOP);
            return false;
        }
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            if (error)
                *error = "cannot write " + path + ": " + ec.message();
            return false;
        }
        // A relative link names a place from the folder the link is in.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    target = at.u8string();
    return true;
}

bool CAtomicFile::IsReadOnly(const std::string& path)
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
#if !defined(_WIN32)
    if (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return true;
#endif
    return false;
}

namespace {
bool RefuseReadOnly(const std::string& path, const std::string& target, std::string* error)
{
    if (!CAtomicFile::IsReadOnly(target))
        return false;
    if (error)
        *error = target == path ? path + " is read-only" : path + " is read-only (it links to " + target + ")";
    return true;
}
} // namespace

bool CAtomicFile::CanReplace(const std::string& path, std::string* error)
{
    std::string target;
    if (!ResolveLinks(path, target, error) || RefuseReadOnly(path, target, error))
        return false;
#if !defined(_WIN32)
    // The temporary file goes into the target's folder.
    fs::path dir = fs::u8path(target).parent_path();
    const std::string folder = dir.empty() ? std::string(".") : dir.u8string();
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        if (error)
            *error = "cannot write " + path + ": " + Reason(errno);
        return false;
    }
#endif
    return true;
}

bool CAtomicFile::Open(const std::string& path, std::string* error)
{
    Abort();
    m_Path = path;
    m_Error = 0;
    if (!ResolveLinks(path, m_Target, error) || RefuseReadOnly(path, m_Target, error))
        return false;
    fs::path target = fs::u8path(m_Target);
    fs::path dir = target.parent_path();
    std::string name = "." + target.filename().u8string() + ".zelka-" + std::to_string(ZELKA_GETPID()) + "-" +
                       std::to_string(g_tempCounter++) + ".tmp";
    m_Temp = (dir.empty() ? fs::path(name) : dir / name).u8string();
    m_File = std::fopen(m_Temp.c_str(), "wb");
    if (!m_File) {
        if (error)
            *error = "cannot write " + path + ": " + Reason(errno);
        m_Temp.clear();
        return false;
    }
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t n)
{
    if (!m_File || m_Error)
        return false;
    if (n && std::fwrite(data, 1, n, m_File) != n) {
        m_Error = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool CAtomicFile::CopyFrom(int descriptor, std::size_t size)
{
#if defined(__linux__)
    if (!m_File || m_Error || descriptor < 0)
        return false;
    if (std::fflush(m_File) != 0) {
        m_Error = errno ? errno : EIO;
        return true;
    }
    const int out = fileno(m_File);
    loff_t from = 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = copy_file_range(descriptor, &from, out, nullptr, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && done == 0 &&
            (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
            return false; // not between these files: nothing was written
        if (n <= 0) {
            m_Error = n < 0 ? errno : EIO; // the source ended early
            return true;
        }
        done += static_cast<std::size_t>(n);
    }
    // The stream writes on after what the system appended.
    if (std::fseek(m_File, 0, SEEK_END) != 0)
        m_Error = errno ? errno : EIO;
    return true;
#else
    (void)descriptor;
    (void)size;
    return false;
#endif
}

bool CAtomicFile::Finish(std::string* error)
{
    if (m_Finished)
        return true;
    if (!m_File) {
        if (error)
            *error = "cannot write " + m_Path;
        return false;
    }
    int err = m_Error;
    if (!err && std::fflush(m_File) != 0)
        err = errno ? errno : EIO;
#if !defined(_WIN32)
    // Flushing to the disk itself costs more than the whole save of a big
    // track; the rename below already keeps the old file until the new one
    // is complete. ZELKA_FSYNC=1 asks for it.
    if (!err && std::getenv("ZELKA_FSYNC") && fsync(fileno(m_File)) != 0)
        err = errno;
#endif
    if (std::fclose(m_File) != 0 && !err)
        err = errno ? errno : EIO;
    m_File = nullptr;
    if (err) {
        if (error)
            *error = "cannot write " + m_Path + ": " + Reason(err);
        Abort();
        return false;
    }
    m_Finished = true;
    return true;
}

bool CAtomicFile::Commit(std::string* error)
{
    if (!Finish(error))
        return false;
    m_Finished = false;
    std::error_code ec;
    {
        fs::path target = fs::u8path(m_Target);
        fs::path temp = fs::u8path(m_Temp);
        // Keep the permissions of the file being replaced.
        auto st = fs::status(target, ec);
        if (!ec && fs::exists(st))
            fs::permissions(temp, st.permissions(), fs::perm_options::replace, ec);
        ec.clear();
        fs::rename(temp, target, ec);
        if (!ec) {
            m_Temp.clear();
            return true;
        }
        if (error)
            *error = "cannot write " + m_Path + ": " + ec.message();
    }
    Abort();
    return false;
}

void CAtomicFile::Abort()
{
    m_Finished = false;
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (!m_Temp.empty()) {
        std::error_code ec;
        fs::remove(fs::u8path(m_Temp), ec);
        m_Temp.clear();
    }
}
