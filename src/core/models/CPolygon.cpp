/*
 * Converts between the 24-byte little-endian polygon record and its fields, reordering the first
 * colour's bytes so that m_Col1 holds red, green, blue, then the fourth byte, and formats the
 * label shown in the tree.
 */
#include "CPolygon.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CLittleEndian.h"
#include "CText.h"

void CPolygon::Read(CByteReader& in)
{
    // A null from Take, with fewer than 24 bytes available, leaves every field as it was.
    const std::uint8_t* p = in.Take(24);
    if (!p)
        return;
    m_Lead = CLittleEndian::U16(p);
    m_P1 = CLittleEndian::U16(p + 2);
    m_P2 = CLittleEndian::U16(p + 4);
    m_P3 = CLittleEndian::U16(p + 6);
    m_Texture = CLittleEndian::U16(p + 8);
    // The first colour is stored green, blue, red, fourth.
    m_Col1[1] = p[10];
    m_Col1[2] = p[11];
    m_Col1[0] = p[12];
    m_Col1[3] = p[13];
    for (int i = 0; i < 4; ++i) {
        m_Col2[i] = p[14 + i];
        m_Col3[i] = p[18 + i];
    }
    // The last two bytes of the record.
    m_Unk5 = CLittleEndian::U16(p + 22);
}

void CPolygon::Write(CByteWriter& out) const
{
    std::uint8_t* p = out.Append(24);
    CLittleEndian::Put16(p, m_Lead);
    CLittleEndian::Put16(p + 2, m_P1);
    CLittleEndian::Put16(p + 4, m_P2);
    CLittleEndian::Put16(p + 6, m_P3);
    CLittleEndian::Put16(p + 8, m_Texture);
    // The colour reorder is undone on writing, so reading a record and writing it back gives the
    // same bytes.
    p[10] = m_Col1[1];
    p[11] = m_Col1[2];
    p[12] = m_Col1[0];
    p[13] = m_Col1[3];
    for (int i = 0; i < 4; ++i) {
        p[14 + i] = m_Col2[i];
        p[18 + i] = m_Col3[i];
    }
    CLittleEndian::Put16(p + 22, m_Unk5);
}

std::string CPolygon::GetLabel() const
{
    // The colours are printed as two-digit hex bytes, the first colour in red, green, blue order.
    return CText::Format("(p1=%d p2=%d p3=%d) Texture = %d Unk5 = %d p1Col=(%2.2x%2.2x%2.2x %2.2x) "
                         "p2Col=(%2.2x%2.2x%2.2x %2.2x) p3Col=(%2.2x%2.2x%2.2x %2.2x)",
                         m_P1, m_P2, m_P3, m_Texture, m_Unk5, m_Col1[0], m_Col1[1], m_Col1[2], m_Col1[3], m_Col2[0],
                         m_Col2[1], m_Col2[2], m_Col2[3], m_Col3[0], m_Col3[1], m_Col3[2], m_Col3[3]);
}
