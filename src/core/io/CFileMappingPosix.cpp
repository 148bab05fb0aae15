/*
 * Maps a regular, non-empty file read-only into memory and keeps its descriptor open beside the
 * view, so Unchanged can fstat it and Descriptor can hand it to a system copy. Map drops any
 * earlier mapping first; a file it will not map comes back Unmappable with the descriptor closed,
 * for the caller to read instead.
 */
#include "CFileMapping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The modification time sits in differently named stat fields on Apple systems and elsewhere; both
// give seconds and nanoseconds.
const struct timespec& Modified(const struct stat& st)
{
#if defined(__APPLE__)
    return st.st_mtimespec;
#else
    return st.st_mtim;
#endif
}
#if defined(MAP_POPULATE)
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif
} // namespace

CFileMapping::~CFileMapping() { Unmap(); }

CFileMapping::Result CFileMapping::Map(const std::string& path, std::string* error)
{
    Unmap();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st;
    // Empty files, non-regular files and a failed fstat or mmap all fall through to Unmappable,
    // since the system refuses a zero-length mapping.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Every page is read: mapped in with one call.
        // cppcheck-suppress badBitmaskCheck ; kPopulate is 0 only where the system has no MAP_POPULATE
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | kPopulate, fd, 0);
        if (map != MAP_FAILED) {
            m_Descriptor = fd;
            m_ModifiedSeconds = static_cast<long long>(Modified(st).tv_sec);
            m_ModifiedNanoseconds = static_cast<long>(Modified(st).tv_nsec);
            m_View = map;
            m_Size = static_cast<std::size_t>(st.st_size);
            m_Data = static_cast<const std::uint8_t*>(map);
            return Result::Mapped;
        }
    }
    ::close(fd);
    return Result::Unmappable;
}

void CFileMapping::Unmap()
{
    if (m_View)
        munmap(m_View, m_Size);
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
    m_Descriptor = -1;
    m_View = nullptr;
    m_Data = nullptr;
    m_Size = 0;
}

bool CFileMapping::Unchanged() const
{
    struct stat st;
    return m_Descriptor >= 0 && fstat(m_Descriptor, &st) == 0 && static_cast<std::size_t>(st.st_size) == m_Size &&
           static_cast<long long>(Modified(st).tv_sec) == m_ModifiedSeconds &&
           static_cast<long>(Modified(st).tv_nsec) == m_ModifiedNanoseconds;
}

void CFileMapping::ReleaseBefore(std::size_t offset)
{
#if defined(MADV_DONTNEED)
    const std::size_t page = 4096;
    // Rounded down to whole 4096-byte pages and capped at the mapped size: offset 10000 releases
    // the first 8192 bytes, and an offset below 4096 releases none.
    const std::size_t bytes = std::min(offset, m_Size) & ~(page - 1);
    if (m_View && bytes)
        madvise(m_View, bytes, MADV_DONTNEED);
#else
    (void)offset;
#endif
}

int CFileMapping::Descriptor() const { return m_Descriptor; }
