#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Little-endian writer that builds a file's bytes in memory.
class CByteWriter {
public:
    void WriteByte(int v) { m_Data.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
    void WriteU16(int v);
    void WriteU32(std::uint32_t v);
    void WriteS32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteBytes(const void* data, std::size_t n);
    void WriteBytes(const std::vector<std::uint8_t>& v) { WriteBytes(v.data(), v.size()); }

    void Reserve(std::size_t n) { m_Data.reserve(n); }
    std::size_t Size() const { return m_Data.size(); }
    // Overwrites a 32-bit word already written (for sizes known afterwards).
    void PatchU32(std::size_t pos, std::uint32_t v);
    const std::vector<std::uint8_t>& Data() const { return m_Data; }
    std::vector<std::uint8_t>& Data() { return m_Data; }

private:
    std::vector<std::uint8_t> m_Data;
};
