/*
 * Bulk reads for the reader. Each one copies what the buffer still holds and marks the reader
 * truncated when the request ran past the end. It then advances the position by the bytes copied,
 * so a short read leaves later reads at the end.
 */
#include "CByteReader.h"

#include "CMemoryHints.h"

#include <cstring>

void CByteReader::ReadBytes(void* dest, std::size_t n)
{
    std::size_t have = m_Size - m_Pos < n ? m_Size - m_Pos : n;
    if (have)
        std::memcpy(dest, m_Data + m_Pos, have);
    if (have < n) {
        std::memset(static_cast<std::uint8_t*>(dest) + have, 0, n - have);
        m_Truncated = true;
    }
    m_Pos += have;
}

std::vector<std::uint8_t> CByteReader::ReadVector(std::size_t n)
{
    std::size_t have = m_Size - m_Pos < n ? m_Size - m_Pos : n;
    std::vector<std::uint8_t> v;
    if (have >= kPrefaultFrom) {
        // Fresh pages in one call instead of one fault per page.
        v.reserve(have);
        CMemoryHints::Prefault(v.data(), have);
    }
    v.assign(m_Data + m_Pos, m_Data + m_Pos + have);
    if (have < n)
        m_Truncated = true;
    m_Pos += have;
    return v;
}

std::size_t CByteReader::FitCount(std::size_t count, std::size_t recordSize) const
{
    if (recordSize == 0)
        return count;
    // With 10 bytes left and 4-byte records, most is 2, so a count of 7 read from the file becomes
    // 2.
    std::size_t most = Remaining() / recordSize;
    return count < most ? count : most;
}
