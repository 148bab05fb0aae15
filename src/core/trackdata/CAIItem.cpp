/*
 * Reads and writes an AI item's eight file bytes: four raw bytes, then one 32-bit word.
 */
#include "CAIItem.h"

#include "CByteReader.h"
#include "CByteWriter.h"

void CAIItem::Read(CByteReader& in)
{
    for (std::uint8_t& b : m_Bytes)
        b = in.ReadByte();
    m_Value = in.ReadU32();
}

void CAIItem::Write(CByteWriter& out) const
{
    for (std::uint8_t b : m_Bytes)
        out.WriteByte(b);
    out.WriteU32(m_Value);
}
