#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian reader over a buffer held in memory. Never reads outside the
// buffer: a read that runs past the end yields 0 and leaves the position at
// the end, and Truncated() tells that it happened.
class CByteReader {
public:
    CByteReader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    explicit CByteReader(const std::vector<std::uint8_t>& data) : m_Data(data.data()), m_Size(data.size()) {}

    std::uint8_t ReadByte()
    {
        if (m_Size - m_Pos < 1)
            return Short();
        return m_Data[m_Pos++];
    }
    std::uint16_t ReadU16()
    {
        if (m_Size - m_Pos < 2)
            return Short();
        const std::uint8_t* p = m_Data + m_Pos;
        m_Pos += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    // The next n bytes, or null (and the position at the end) when fewer remain.
    const std::uint8_t* Take(std::size_t n)
    {
        if (m_Size - m_Pos < n) {
            Short();
            return nullptr;
        }
        const std::uint8_t* p = m_Data + m_Pos;
        m_Pos += n;
        return p;
    }
    std::int16_t ReadS16() { return static_cast<std::int16_t>(ReadU16()); }
    std::uint32_t ReadU32()
    {
        if (m_Size - m_Pos < 4)
            return Short();
        const std::uint8_t* p = m_Data + m_Pos;
        m_Pos += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t ReadS32() { return static_cast<std::int32_t>(ReadU32()); }
    // Copies n bytes (fewer at the end of the buffer, the rest zero).
    void ReadBytes(void* dest, std::size_t n);
    std::vector<std::uint8_t> ReadVector(std::size_t n);
    // Vectors from this size on get their pages mapped in before the copy.
    static constexpr std::size_t kPrefaultFrom = std::size_t(32) << 10;

    std::size_t Tell() const { return m_Pos; }
    void Seek(std::size_t pos) { m_Pos = pos > m_Size ? m_Size : pos; }
    void Skip(std::size_t n) { Seek(n > m_Size - m_Pos ? m_Size : m_Pos + n); }
    std::size_t Size() const { return m_Size; }
    std::size_t Remaining() const { return m_Size - m_Pos; }
    bool AtEnd() const { return m_Pos >= m_Size; }
    bool Truncated() const { return m_Truncated; }
    void ClearTruncated() { m_Truncated = false; }
    const std::uint8_t* Data() const { return m_Data; }

    // How many records of recordSize bytes the rest of the buffer can hold:
    // the bound for any count read from the file.
    std::size_t FitCount(std::size_t count, std::size_t recordSize) const;

private:
    // A read past the end: the position goes to the end and the value is 0.
    std::uint8_t Short()
    {
        m_Pos = m_Size;
        m_Truncated = true;
        return 0;
    }

    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos = 0;
    bool m_Truncated = false;
};
