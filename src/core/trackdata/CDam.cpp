/*
 * Loads a damage file as a list of 16-bit values and shows them under one tree entry.
 */
#include "CDam.h"

#include "CByteReader.h"
#include "CFileIO.h"
#include "CText.h"

// Releases the item's tree entry when the object is destroyed.
CDam::~CDam() { ReleaseTreeEntry(); }

bool CDam::Load(const std::string& path, std::string* error)
{
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data, error))
        return false;
    LoadFromBuffer(data);
    return true;
}

void CDam::LoadFromBuffer(const std::vector<std::uint8_t>& data)
{
    CByteReader in(data);
    // Counts whole 2-byte values, so a 7-byte file yields 3 values.
    std::size_t count = in.FitCount(data.size(), 2);
    m_Values.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_Values[i] = in.ReadU16();
}

void CDam::FillTree(TreeEntry entry, ITreeSink& tree)
{
    // Redraw stays off while one entry per value is added.
    tree.SetRedraw(false);
    TreeEntry data = tree.AddTreeEntry(entry, CText::Format("Damage Data %d", GetCount()), 2);
    for (std::size_t i = 0; i < m_Values.size(); ++i)
        tree.AddTreeEntry(
            data, CText::Format("[%d] %d (0x%x)", static_cast<int>(i), m_Values[i], static_cast<unsigned>(m_Values[i])),
            2);
    tree.SetRedraw(true);
}
