/*
 * Converts between the 32-byte little-endian vertex record and a CVertex. Three signed 32-bit
 * fixed-point coordinates are stored in x, z, y order and turned into doubles with CFixedPoint.
 * They are followed by U, two single bytes, V and seven 16-bit words, all kept unchanged so that
 * writing reproduces them.
 */
#include "CVertex.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CFixedPoint.h"
#include "CLittleEndian.h"
#include "CText.h"

#include <cmath>

void CVertex::Read(CByteReader& in)
{
    // A null from Take, with fewer than 32 bytes available, leaves the vertex unchanged.
    const std::uint8_t* p = in.Take(32);
    if (!p)
        return;
    m_X = CFixedPoint::ToDouble(static_cast<std::int32_t>(CLittleEndian::U32(p)));
    // The file stores the height second: offset 4 holds z and offset 8 holds y.
    m_Z = CFixedPoint::ToDouble(static_cast<std::int32_t>(CLittleEndian::U32(p + 4)));
    m_Y = CFixedPoint::ToDouble(static_cast<std::int32_t>(CLittleEndian::U32(p + 8)));
    // U and V are unsigned 16-bit in the file, so they hold 0 to 65535 in the wider int32 fields.
    m_U = CLittleEndian::U16(p + 12);
    m_UnksA = p[14];
    m_UnksB = p[15];
    m_V = CLittleEndian::U16(p + 16);
    for (int i = 0; i < 7; ++i)
        m_Unks[i] = CLittleEndian::U16(p + 18 + 2 * i);
}

void CVertex::Write(CByteWriter& out) const
{
    std::uint8_t* p = out.Append(32);
    // Written back in the same x, z, y order Read uses.
    CLittleEndian::Put32(p, static_cast<std::uint32_t>(CFixedPoint::FromDouble(m_X)));
    CLittleEndian::Put32(p + 4, static_cast<std::uint32_t>(CFixedPoint::FromDouble(m_Z)));
    CLittleEndian::Put32(p + 8, static_cast<std::uint32_t>(CFixedPoint::FromDouble(m_Y)));
    CLittleEndian::Put16(p + 12, static_cast<unsigned>(m_U));
    p[14] = m_UnksA;
    p[15] = m_UnksB;
    CLittleEndian::Put16(p + 16, static_cast<unsigned>(m_V));
    for (int i = 0; i < 7; ++i)
        CLittleEndian::Put16(p + 18 + 2 * i, m_Unks[i]);
}

std::string CVertex::GetLabel(int index) const
{
    // U and V are shown divided by 256: U=512 prints as 2.000000.
    return CText::Format("[%d] x=%2.2f y=%2.2f z=%2.2f U=%f V=%f (Unks= %d %d %d %d %d %d %d %d %d)", index, m_X, m_Y,
                         m_Z, m_U / 256.0, m_V / 256.0, m_UnksA, m_UnksB, m_Unks[0], m_Unks[1], m_Unks[2], m_Unks[3],
                         m_Unks[4], m_Unks[5], m_Unks[6]);
}

double CVertex::DistanceTo(double x, double y, double z) const
{
    // Straight-line distance in three dimensions; ProximityEdit compares it against 2.0.
    double dx = m_X - x, dy = m_Y - y, dz = m_Z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
