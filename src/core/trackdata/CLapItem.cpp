/*
 * Read fills the seven signed 32-bit values in file order, and GetLabel prints them after the
 * given index.
 */
#include "CLapItem.h"

#include "CByteReader.h"
#include "CText.h"

void CLapItem::Read(CByteReader& in)
{
    for (std::int32_t& w : m_W)
        w = in.ReadS32();
}

std::string CLapItem::GetLabel(int index) const
{
    return CText::Format("[%d] %d %d %d %d %d %d %d", index, m_W[0], m_W[1], m_W[2], m_W[3], m_W[4], m_W[5], m_W[6]);
}
