/*
 * Growth and streaming for the writer. Room calls MakeRoom when the free space is short; with a
 * sink, MakeRoom first flushes the used bytes and reuses the buffer, and otherwise it grows the
 * buffer. Flush resets the fill even when the write fails, and keeps the failure until SetSink
 * clears it.
 */
#include "CByteWriter.h"

#include "CAtomicFile.h"
#include "CMemoryHints.h"

void CByteWriter::SetSink(CAtomicFile* file)
{
    m_Sink = file;
    m_SinkFailed = false;
}

bool CByteWriter::Flush()
{
    if (!m_Sink)
        return true;
    if (m_Used && !m_Sink->Write(m_Buf.data(), m_Used))
        m_SinkFailed = true;
    m_Used = 0;
    return !m_SinkFailed;
}

void CByteWriter::MakeRoom(std::size_t n)
{
    // A streaming writer's buffer: big enough that writes cost no time,
    // small beside the objects being written.
    const std::size_t kChunk = std::size_t(256) << 10;
    if (m_Sink && m_Used) {
        Flush();
        if (m_Buf.size() >= n)
            return;
    }
    // With a sink, a write under one chunk gets a fixed chunk instead of doubling, so the buffer
    // stays one chunk.
    if (m_Sink && n < kChunk && m_Buf.size() < kChunk) {
        Reserve(kChunk);
        return;
    }
    std::size_t want = m_Used + n;
    std::size_t size = m_Buf.size() < 256 ? 256 : m_Buf.size();
    // Doubling from at least 256: 200 bytes used, 100 asked, buffer 256 gives want 300 and size
    // 512.
    while (size < want)
        size *= 2;
    Reserve(size);
}

void CByteWriter::PatchU32(std::size_t pos, std::uint32_t v)
{
    // Only bytes still in the buffer can be patched; any other position is skipped without a sign.
    if (pos + 4 > m_Used)
        return;
    m_Buf[pos] = static_cast<std::uint8_t>(v & 0xFF);
    m_Buf[pos + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    m_Buf[pos + 2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    m_Buf[pos + 3] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
}

void CByteWriter::Reserve(std::size_t n)
{
    if (n <= m_Buf.size())
        return;
    m_Buf.reserve(n);
    CMemoryHints::PreferHugePages(m_Buf.data() + m_Buf.size(), m_Buf.capacity() - m_Buf.size());
    m_Buf.resize(n);
}
