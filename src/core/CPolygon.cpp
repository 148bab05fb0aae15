/*
 * Reads and writes one 24-byte polygon record: five 16-bit fields, three 4-byte colours and a
 * final 16-bit field. Write mirrors Read field by field, so a record that was read writes back
 * byte for byte. A truncated record reads as zeros.
 */
#include "CPolygon.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CText.h"

void CPolygon::Read(CByteReader& in)
{
    m_Lead = in.ReadU16();
    m_P1 = in.ReadU16();
    m_P2 = in.ReadU16();
    m_P3 = in.ReadU16();
    m_Texture = in.ReadU16();
    // The first colour is stored green, blue, red, fourth.
    m_Col1[1] = in.ReadByte();
    m_Col1[2] = in.ReadByte();
    m_Col1[0] = in.ReadByte();
    m_Col1[3] = in.ReadByte();
    for (std::uint8_t& b : m_Col2)
        b = in.ReadByte();
    for (std::uint8_t& b : m_Col3)
        b = in.ReadByte();
    m_Unk5 = in.ReadU16();
}

void CPolygon::Write(CByteWriter& out) const
{
    out.WriteU16(m_Lead);
    out.WriteU16(m_P1);
    out.WriteU16(m_P2);
    out.WriteU16(m_P3);
    out.WriteU16(m_Texture);
    // Restores the stored order that Read rotated.
    out.WriteByte(m_Col1[1]);
    out.WriteByte(m_Col1[2]);
    out.WriteByte(m_Col1[0]);
    out.WriteByte(m_Col1[3]);
    for (std::uint8_t b : m_Col2)
        out.WriteByte(b);
    for (std::uint8_t b : m_Col3)
        out.WriteByte(b);
    out.WriteU16(m_Unk5);
}

std::string CPolygon::GetLabel() const
{
    // Each colour prints in memory order as two-digit hex bytes; the leading field is not shown.
    return CText::Format("(p1=%d p2=%d p3=%d) Texture = %d Unk5 = %d p1Col=(%2.2x%2.2x%2.2x %2.2x) "
                         "p2Col=(%2.2x%2.2x%2.2x %2.2x) p3Col=(%2.2x%2.2x%2.2x %2.2x)",
                         m_P1, m_P2, m_P3, m_Texture, m_Unk5, m_Col1[0], m_Col1[1], m_Col1[2], m_Col1[3], m_Col2[0],
                         m_Col2[1], m_Col2[2], m_Col2[3], m_Col3[0], m_Col3[1], m_Col3[2], m_Col3[3]);
}
