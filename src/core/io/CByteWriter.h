#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CAtomicFile;

// Little-endian writer that builds a file's bytes in memory.
class CByteWriter {
public:
    void WriteByte(int v) { *Room(1) = static_cast<std::uint8_t>(v & 0xFF); }
    // Room for n bytes at the end, to be filled by the caller at once.
    std::uint8_t* Append(std::size_t n) { return Room(n); }
    void WriteU16(int v)
    {
        std::uint8_t* p = Room(2);
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    void WriteU32(std::uint32_t v)
    {
        std::uint8_t* p = Room(4);
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        p[2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
        p[3] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
    }
    void WriteS32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteBytes(const void* data, std::size_t n)
    {
        if (n)
            std::memcpy(Room(n), data, n);
    }
    void WriteBytes(const std::vector<std::uint8_t>& v) { WriteBytes(v.data(), v.size()); }

    void Reserve(std::size_t n);
    std::size_t Size() const { return m_Used; }
    // Streams the bytes into file as the buffer fills, instead of holding the
    // whole file; Flush writes the rest. PatchU32 then reaches only the bytes
    // not yet flushed.
    void SetSink(CAtomicFile* file);
    bool Flush();

    // Overwrites a 32-bit word already written (for sizes known afterwards).
    void PatchU32(std::size_t pos, std::uint32_t v);
    // The bytes written so far.
    const std::vector<std::uint8_t>& Data()
    {
        m_Buf.resize(m_Used);
        return m_Buf;
    }
    // Hands the bytes over, leaving the writer empty.
    std::vector<std::uint8_t> Take()
    {
        m_Buf.resize(m_Used);
        m_Used = 0;
        return std::move(m_Buf);
    }

private:
    std::uint8_t* Room(std::size_t n)
    {
        if (m_Buf.size() - m_Used < n)
            MakeRoom(n);
        std::uint8_t* p = m_Buf.data() + m_Used;
        m_Used += n;
        return p;
    }
    void MakeRoom(std::size_t n);

    std::vector<std::uint8_t> m_Buf;
    std::size_t m_Used = 0;
    CAtomicFile* m_Sink = nullptr;
    bool m_SinkFailed = false;
};
