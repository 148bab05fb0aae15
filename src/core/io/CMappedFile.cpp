#include "CMappedFile.h"

#include "CAtomicFile.h"
#include "CFileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define ZELKA_HAVE_MMAP 1
namespace {
const struct timespec& Modified(const struct stat& st)
{
#if defined(__APPLE__)
    return st.st_mtimespec;
#else
    return st.st_mtim;
#endif
}
} // namespace
#if defined(MAP_POPULATE)
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif
#endif

CMappedFile::~CMappedFile() { Close(); }

void CMappedFile::Close()
{
#if defined(ZELKA_HAVE_MMAP)
    if (m_Map)
        munmap(m_Map, m_Size);
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
#endif
    m_Descriptor = -1;
    m_Map = nullptr;
    m_Data = nullptr;
    m_Size = 0;
    m_Buffer.clear();
}

void CMappedFile::ReleaseBefore(std::size_t offset)
{
#if defined(ZELKA_HAVE_MMAP) && defined(MADV_DONTNEED)
    const std::size_t page = 4096;
    const std::size_t bytes = std::min(offset, m_Size) & ~(page - 1);
    if (m_Map && bytes)
        madvise(m_Map, bytes, MADV_DONTNEED);
#else
    (void)offset;
#endif
}

void CMappedFile::WriteTo(CAtomicFile& file)
{
    if (m_Map && file.CopyFrom(m_Descriptor, m_Size))
        return;
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    for (std::size_t at = 0; at < m_Size; at += kPiece) {
        const std::size_t n = std::min(m_Size - at, kPiece);
        file.Write(m_Data + at, n);
        ReleaseBefore(at + n);
    }
}

bool CMappedFile::Unchanged() const
{
#if defined(ZELKA_HAVE_MMAP)
    if (m_Map) {
        struct stat st;
        return m_Descriptor >= 0 && fstat(m_Descriptor, &st) == 0 && static_cast<std::size_t>(st.st_size) == m_Size &&
               static_cast<long long>(Modified(st).tv_sec) == m_ModifiedSeconds &&
               static_cast<long>(Modified(st).tv_nsec) == m_ModifiedNanoseconds;
    }
#endif
    return true;
}

bool CMappedFile::Open(const std::string& path, std::string* error)
{
    Close();
#if defined(ZELKA_HAVE_MMAP)
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Every page is read: mapped in with one call.
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | kPopulate, fd, 0);
        if (map != MAP_FAILED) {
            m_Descriptor = fd;
            m_ModifiedSeconds = static_cast<long long>(Modified(st).tv_sec);
            m_ModifiedNanoseconds = static_cast<long>(Modified(st).tv_nsec);
            m_Map = map;
            m_Size = static_cast<std::size_t>(st.st_size);
            m_Data = static_cast<const std::uint8_t*>(map);
            return true;
        }
    }
    ::close(fd);
#endif
    // Empty files, pipes and systems without mapping: read it.
    if (!CFileIO::ReadAll(path, m_Buffer, error))
        return false;
    m_Data = m_Buffer.data();
    m_Size = m_Buffer.size();
    return true;
}
