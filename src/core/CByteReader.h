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

    std::uint8_t ReadByte();
    std::uint16_t ReadU16();
    std::int16_t ReadS16();
    std::uint32_t ReadU32();
    std::int32_t ReadS32() { return static_cast<std::int32_t>(ReadU32()); }
    // Copies n bytes (fewer at the end of the buffer, the rest zero).
    void ReadBytes(void* dest, std::size_t n);
    std::vector<std::uint8_t> ReadVector(std::size_t n);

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
    bool Need(std::size_t n);

    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos = 0;
    bool m_Truncated = false;
};
