/*
 * Reads and writes one vertex record: three fixed-point coordinates, texture coordinates and
 * further 8- and 16-bit fields. The vertex also formats its label, lets the user edit its position
 * through the installed prompts, and measures straight-line distance.
 */
#include "CVertex.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CCoreServices.h"
#include "CFixedPoint.h"
#include "CText.h"
#include "IPrompts.h"

#include <cmath>

void CVertex::Read(CByteReader& in)
{
    // The coordinates are stored X, Z, Y; Write uses the same order.
    m_X = CFixedPoint::ToDouble(in.ReadS32());
    m_Z = CFixedPoint::ToDouble(in.ReadS32());
    m_Y = CFixedPoint::ToDouble(in.ReadS32());
    m_U = in.ReadU16();
    m_UnksA = in.ReadByte();
    m_UnksB = in.ReadByte();
    m_V = in.ReadU16();
    for (std::uint16_t& w : m_Unks)
        w = in.ReadU16();
}

void CVertex::Write(CByteWriter& out) const
{
    out.WriteS32(CFixedPoint::FromDouble(m_X));
    out.WriteS32(CFixedPoint::FromDouble(m_Z));
    out.WriteS32(CFixedPoint::FromDouble(m_Y));
    out.WriteU16(m_U);
    out.WriteByte(m_UnksA);
    out.WriteByte(m_UnksB);
    out.WriteU16(m_V);
    for (std::uint16_t w : m_Unks)
        out.WriteU16(w);
}

std::string CVertex::GetLabel(int index) const
{
    // U and V are shown in units of 1/256, so a stored 384 prints as 1.5.
    return CText::Format("[%d] x=%2.2f y=%2.2f z=%2.2f U=%f V=%f (Unks= %d %d %d %d %d %d %d %d %d)", index, m_X, m_Y,
                         m_Z, m_U / 256.0, m_V / 256.0, m_UnksA, m_UnksB, m_Unks[0], m_Unks[1], m_Unks[2], m_Unks[3],
                         m_Unks[4], m_Unks[5], m_Unks[6]);
}

void CVertex::ShowData()
{
    // The edit works on copies, so the point changes only when the prompt returns true.
    double x = m_X, y = m_Y, z = m_Z;
    if (CCoreServices::Prompts().EditPoint(*this, x, y, z)) {
        m_X = x;
        m_Y = y;
        m_Z = z;
    }
}

double CVertex::DistanceTo(double x, double y, double z) const
{
    double dx = m_X - x, dy = m_Y - y, dz = m_Z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
