/*
 * Whole-file reading and writing. ReadAll reads the file in 64 KiB blocks into the vector,
 * reserving the size the file system reports. WriteAtomic hands the bytes to one CAtomicFile and
 * commits it, which leaves the target untouched on failure.
 */
#include "CFileIO.h"

#include "CAtomicFile.h"
#include "CNativeFile.h"

#include "CMemoryHints.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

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
    std::FILE* f = CNativeFile::Open(path, "rb");
    if (!f) {
        // A folder opens on some systems and fails only when read.
        const int err = errno;
        SetError(error, (err == EISDIR ? "cannot read " : "cannot open ") + path + ": " + Reason(err));
        return false;
    }
    std::error_code ec;
    // The size is only a hint: an error or a zero size skips the reservation. The loop below reads
    // until fread returns 0, whatever the size was.
    auto size = fs::file_size(fs::u8path(path), ec);
    if (!ec && size > 0) {
        data.reserve(static_cast<std::size_t>(size));
        CMemoryHints::PreferHugePages(data.data(), data.capacity());
    }
    std::uint8_t buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    // errno is taken before fclose, which may change it.
    int err = errno;
    std::fclose(f);
    if (!ok) {
        SetError(error, "cannot read " + path + ": " + Reason(err));
        // On a read error the caller gets no partial data.
        data.clear();
    }
    return ok;
}

bool CFileIO::WriteAtomic(const std::string& path, const std::vector<std::uint8_t>& data, std::string* error)
{
    CAtomicFile file;
    if (!file.Open(path, error))
        return false;
    // The write's result is not checked here, because Commit reports any failure on the way.
    file.Write(data.data(), data.size());
    return file.Commit(error);
}
