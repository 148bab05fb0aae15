/*
 * Writes a file through a temporary file beside its target and swaps it in only when every write
 * succeeded. Open resolves symbolic links and creates the temporary file, and Write and CopyFrom
 * fill it while keeping the first error. Finish flushes and closes it, and Commit copies the old
 * file's permissions and replaces the target. Abort runs from the destructor and from every
 * failing step; it closes and deletes the temporary file, so the target stays as it was.
 */
#include "CAtomicFile.h"

#include "CNativeFile.h"
#include "CProcessInfo.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
// This per-process counter keeps temporary names distinct when several files are open at once.
std::atomic<unsigned> g_tempCounter{0};

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

} // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

bool CAtomicFile::ResolveLinks(const std::string& path, std::string& target, std::string* error)
{
    fs::path at = fs::u8path(path);
    // Links are followed one step at a time, so the final target is written and the link itself is
    // kept.
    for (int links = 0;; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)))
            break; // a file, a folder, or nothing there
        // After 40 links, whether a long chain or a loop, the path is refused with the system's
        // loop error.
        if (links == kMaxLinks) {
            if (error)
                *error = "cannot write " + path + ": " + CNativeFile::Reason(ELOOP);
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

bool CAtomicFile::IsReadOnly(const std::string& path) { return CNativeFile::IsReadOnly(path); }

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
    // Runs the same checks as Open without creating anything.
    if (!ResolveLinks(path, target, error) || RefuseReadOnly(path, target, error))
        return false;
#if !defined(_WIN32)
    // The temporary file goes into the target's folder.
    fs::path dir = fs::u8path(target).parent_path();
    const std::string folder = dir.empty() ? std::string(".") : dir.u8string();
    // Creating the temporary file needs write and search rights on the folder; a bare file name
    // checks the current folder.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        if (error)
            *error = "cannot write " + path + ": " + CNativeFile::Reason(errno);
        return false;
    }
#endif
    return true;
}

bool CAtomicFile::Open(const std::string& path, std::string* error)
{
    // Discards the temporary file of any earlier Open before starting again.
    Abort();
    m_Path = path;
    m_Error = 0;
    if (!ResolveLinks(path, m_Target, error) || RefuseReadOnly(path, m_Target, error))
        return false;
    fs::path target = fs::u8path(m_Target);
    fs::path dir = target.parent_path();
    // The name starts with a dot and carries the process id and the counter, so it is unique for
    // each process and call.
    std::string name = "." + target.filename().u8string() + ".zelka-" + std::to_string(CProcessInfo::CurrentId()) +
                       "-" + std::to_string(g_tempCounter++) + ".tmp";
    m_Temp = (dir.empty() ? fs::path(name) : dir / name).u8string();
    m_File = CNativeFile::Open(m_Temp, "wb");
    if (!m_File) {
        if (error)
            *error = "cannot write " + path + ": " + CNativeFile::Reason(errno);
        // m_Temp is cleared so that Abort does not try to remove a file that was never created.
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
        // Only the first error is kept, and later writes return false at once; an errno of 0 falls
        // back to EIO.
        m_Error = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool CAtomicFile::CopyFrom(int descriptor, std::size_t size)
{
    if (!m_File || m_Error)
        return false;
    const int result = CNativeFile::CopyInto(m_File, descriptor, size);
    // A negative result returns false without recording an error. Any other result is kept as the
    // error code, 0 meaning success, and Finish reports it.
    if (result < 0)
        return false;
    m_Error = result;
    return true;
}

bool CAtomicFile::Finish(std::string* error)
{
    // A second call after a success does nothing, so Commit can call Finish even when the caller
    // already has.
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
    // Flushing to the disk itself costs more than the whole save of a big
    // track; the rename below already keeps the old file until the new one
    // is complete. ZELKA_FSYNC=1 asks for it.
    if (!err && std::getenv("ZELKA_FSYNC") && !CNativeFile::FlushToDisk(m_File))
        err = errno;
    // The file is closed even after an error so its handle is released; a close error is reported
    // only when nothing failed before it.
    if (std::fclose(m_File) != 0 && !err)
        err = errno ? errno : EIO;
    m_File = nullptr;
    if (err) {
        if (error)
            *error = "cannot write " + m_Path + ": " + CNativeFile::Reason(err);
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
    // m_Finished is reset so that a later Commit goes through Finish's checks again instead of
    // returning early.
    m_Finished = false;
    std::error_code ec;
    {
        fs::path target = fs::u8path(m_Target);
        fs::path temp = fs::u8path(m_Temp);
        // Keep the permissions of the file being replaced.
        auto st = fs::status(target, ec);
        // Permissions are copied only when the target exists, and a failure to copy them is
        // ignored.
        if (!ec && fs::exists(st))
            fs::permissions(temp, st.permissions(), fs::perm_options::replace, ec);
        std::string reason;
        if (CNativeFile::Replace(m_Temp, m_Target, &reason)) {
            // m_Temp is cleared after the swap so that Abort, run later by the destructor, does
            // not delete the new file.
            m_Temp.clear();
            return true;
        }
        if (error)
            *error = "cannot write " + m_Path + ": " + reason;
    }
    // Deletes the temporary file and leaves the target unchanged.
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
