/*
 * File helpers on std::filesystem and C stdio: an existence check, a whole-file read, and an
 * atomic write. The atomic write puts the bytes in a temporary file beside the target and renames
 * it over the target. Failures come back as false, with a text reason in the optional error
 * string.
 */
#include "CFileIO.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#define ZELKA_GETPID _getpid
#else
#include <unistd.h>
#define ZELKA_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace {
// The counter and the process id together keep temporary names distinct across threads and across
// processes writing in the same folder.
std::atomic<unsigned> g_tempCounter{0};

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Maps an errno value to its message; 0 gives "unknown error".
std::string Reason(int err) { return err ? std::string(std::strerror(err)) : std::string("unknown error"); }
} // namespace

bool CFileIO::Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::u8path(path), ec);
}

bool CFileIO::ReadAll(const std::string& path, std::vector<std::uint8_t>& data, std::string* error)
{
    data.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetError(error, "cannot open " + path + ": " + Reason(errno));
        return false;
    }
    std::error_code ec;
    // The size only reserves memory: the loop reads until end of file, so a failed or stale size
    // still reads everything.
    auto size = fs::file_size(fs::u8path(path), ec);
    if (!ec && size > 0)
        data.reserve(static_cast<std::size_t>(size));
    std::uint8_t buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    // errno is taken before fclose, which may change it. On a read error the data is cleared, so
    // callers never get a partial file.
    int err = errno;
    std::fclose(f);
    if (!ok) {
        SetError(error, "cannot read " + path + ": " + Reason(err));
        data.clear();
    }
    return ok;
}

bool CFileIO::WriteAtomic(const std::string& path, const std::vector<std::uint8_t>& data, std::string* error)
{
    fs::path target = fs::u8path(path);
    fs::path dir = target.parent_path();
    // For example, target "a/track.bfa" in process 412 with counter 0 gives the temporary file
    // "a/.track.bfa.zelka-412-0.tmp".
    std::string tempName = "." + target.filename().u8string() + ".zelka-" + std::to_string(ZELKA_GETPID()) + "-" +
                           std::to_string(g_tempCounter++) + ".tmp";
    fs::path temp = dir.empty() ? fs::path(tempName) : dir / tempName;

    std::FILE* f = std::fopen(temp.u8string().c_str(), "wb");
    if (!f) {
        SetError(error, "cannot write " + path + ": " + Reason(errno));
        return false;
    }
    // Empty data skips fwrite and yields an empty file.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    int err = ok ? 0 : errno;
    if (ok && std::fflush(f) != 0) {
        ok = false;
        err = errno;
    }
#if !defined(_WIN32)
    // The bytes are forced to disk before the rename makes the name point at them; this step is
    // skipped on Windows.
    if (ok && fsync(fileno(f)) != 0) {
        ok = false;
        err = errno;
    }
#endif
    // A close failure counts only when nothing failed earlier, so the first errno is the one
    // reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    std::error_code ec;
    if (ok) {
        // Keep the permissions of the file being replaced.
        auto st = fs::status(target, ec);
        if (!ec && fs::exists(st))
            fs::permissions(temp, st.permissions(), fs::perm_options::replace, ec);
        ec.clear();
        fs::rename(temp, target, ec);
        if (ec) {
            ok = false;
            SetError(error, "cannot write " + path + ": " + ec.message());
        }
    } else {
        SetError(error, "cannot write " + path + ": " + Reason(err));
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}
