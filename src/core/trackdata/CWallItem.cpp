/*
 * Read and Write move the eight 16-bit words in the same order, so an item that is read and
 * written back keeps its 16-byte layout. GetText formats the words for the tree, while Add and
 * Remove change nothing and only return fixed text.
 */
#include "CWallItem.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CText.h"

void CWallItem::Read(CByteReader& in)
{
    // The words are read unsigned, so each stored int is between 0 and 65535.
    m_Word1 = in.ReadU16();
    m_Word2 = in.ReadU16();
    m_Word3 = in.ReadU16();
    m_Word4 = in.ReadU16();
    m_From = in.ReadU16();
    m_To = in.ReadU16();
    m_Word7 = in.ReadU16();
    m_Word8 = in.ReadU16();
}

void CWallItem::Write(CByteWriter& out) const
{
    // Same order as Read: words 1 to 4, from, to, word 7, word 8.
    out.WriteU16(m_Word1);
    out.WriteU16(m_Word2);
    out.WriteU16(m_Word3);
    out.WriteU16(m_Word4);
    out.WriteU16(m_From);
    out.WriteU16(m_To);
    out.WriteU16(m_Word7);
    out.WriteU16(m_Word8);
}

std::string CWallItem::GetText(int index) const
{
    return CText::Format("[%d] %d %d %d %d (from=%d to=%d) %d %d", index, m_Word1, m_Word2, m_Word3, m_Word4, m_From,
                         m_To, m_Word7, m_Word8);
}

// Returns the editor's text only; the item and its owner stay unchanged.
std::string CWallItem::Add() const { return "On Add Wall Item"; }

std::string CWallItem::Remove() const { return "On Remove Wall Item"; }
