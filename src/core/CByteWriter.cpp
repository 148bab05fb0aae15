/*
 * Appends integers least significant byte first to the growing buffer. PatchU32 rewrites four
 * bytes already appended, so a size written as a placeholder can be filled in later.
 */
#include "CByteWriter.h"

void CByteWriter::WriteU16(int v)
{
    // Only the low 16 bits of the int are kept: -1 writes FF FF, and 0x12345 writes 45 23.
    std::uint16_t u = static_cast<std::uint16_t>(v & 0xFFFF);
    m_Data.push_back(static_cast<std::uint8_t>(u & 0xFF));
    m_Data.push_back(static_cast<std::uint8_t>(u >> 8));
}

void CByteWriter::WriteU32(std::uint32_t v)
{
    m_Data.push_back(static_cast<std::uint8_t>(v & 0xFF));
    m_Data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    m_Data.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFF));
    m_Data.push_back(static_cast<std::uint8_t>((v >> 24) & 0xFF));
}

void CByteWriter::WriteBytes(const void* data, std::size_t n)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    m_Data.insert(m_Data.end(), p, p + n);
}

void CByteWriter::PatchU32(std::size_t pos, std::uint32_t v)
{
    // Does nothing unless all four bytes are already written.
    if (pos + 4 > m_Data.size())
        return;
    m_Data[pos] = static_cast<std::uint8_t>(v & 0xFF);
    m_Data[pos + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    m_Data[pos + 2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    m_Data[pos + 3] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
}
