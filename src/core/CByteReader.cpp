/*
 * Implements the bounded little-endian reads. Each fixed-size read first calls Need, which on a
 * short buffer moves the position to the end, sets the truncated flag and makes the read return 0.
 * ReadBytes and ReadVector instead take whatever is left. FitCount caps a count taken from the
 * file by the bytes remaining.
 */
#include "CByteReader.h"

#include <cstring>

bool CByteReader::Need(std::size_t n)
{
    // Written as a subtraction so a huge n cannot overflow; m_Pos never exceeds m_Size, because
    // Seek, Skip and every read clamp it.
    if (m_Size - m_Pos >= n)
        return true;
    // A failed read also ends every later read: once the position is at the end, all further Need
    // calls fail too.
    m_Pos = m_Size;
    m_Truncated = true;
    return false;
}

std::uint8_t CByteReader::ReadByte()
{
    if (!Need(1))
        return 0;
    return m_Data[m_Pos++];
}

std::uint16_t CByteReader::ReadU16()
{
    if (!Need(2))
        return 0;
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    std::uint16_t v = static_cast<std::uint16_t>(m_Data[m_Pos] | (m_Data[m_Pos + 1] << 8));
    m_Pos += 2;
    return v;
}

std::int16_t CByteReader::ReadS16() { return static_cast<std::int16_t>(ReadU16()); }

std::uint32_t CByteReader::ReadU32()
{
    if (!Need(4))
        return 0;
    const std::uint8_t* p = m_Data + m_Pos;
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    m_Pos += 4;
    return v;
}

void CByteReader::ReadBytes(void* dest, std::size_t n)
{
    // Takes what is left. For example, with 3 bytes remaining and 8 asked, 3 are copied, 5 are
    // zeroed, the flag is set and the position ends at the end.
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
    // Unlike ReadBytes, a short read returns a shorter vector with no zero padding.
    std::vector<std::uint8_t> v(m_Data + m_Pos, m_Data + m_Pos + have);
    if (have < n)
        m_Truncated = true;
    m_Pos += have;
    return v;
}

// For example, a count of 1000 twelve-byte records with 120 bytes left gives 10; a record size of
// 0 returns the count unchanged.
std::size_t CByteReader::FitCount(std::size_t count, std::size_t recordSize) const
{
    if (recordSize == 0)
        return count;
    std::size_t most = Remaining() / recordSize;
    return count < most ? count : most;
}
