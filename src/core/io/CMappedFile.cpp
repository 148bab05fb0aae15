/*
 * Gives the bytes of a file through a mapping when the system maps it, or through a buffer read
 * whole otherwise; m_Data and m_Size point at whichever of the two holds them.
 */
#include "CMappedFile.h"

#include "CAtomicFile.h"
#include "CFileIO.h"

#include <algorithm>

CMappedFile::~CMappedFile() { Close(); }

void CMappedFile::Close()
{
    m_Map.Unmap();
    m_Data = nullptr;
    m_Size = 0;
    m_Buffer.clear();
}

void CMappedFile::ReleaseBefore(std::size_t offset)
{
    if (m_Map.Data())
        m_Map.ReleaseBefore(offset);
}

void CMappedFile::WriteTo(CAtomicFile& file)
{
    // The system copy needs the mapped descriptor, so a buffered file, or a copy the system
    // refuses, goes piece by piece instead.
    if (m_Map.Data() && file.CopyFrom(m_Map.Descriptor(), m_Size))
        return;
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    // Pieces are 262144 bytes: a 600000-byte file goes as 262144, 262144 and 75712, each released
    // once written.
    for (std::size_t at = 0; at < m_Size; at += kPiece) {
        const std::size_t n = std::min(m_Size - at, kPiece);
        file.Write(m_Data + at, n);
        ReleaseBefore(at + n);
    }
}

bool CMappedFile::Unchanged() const { return m_Map.Data() ? m_Map.Unchanged() : true; }

bool CMappedFile::Open(const std::string& path, std::string* error)
{
    Close();
    switch (m_Map.Map(path, error)) {
    case CFileMapping::Result::Mapped:
        m_Data = m_Map.Data();
        m_Size = m_Map.Size();
        return true;
    case CFileMapping::Result::Failed:
        return false;
    case CFileMapping::Result::Unmappable:
        break;
    }
    // Empty files, pipes and files the system would not map: read it.
    if (!CFileIO::ReadAll(path, m_Buffer, error))
        return false;
    m_Data = m_Buffer.data();
    m_Size = m_Buffer.size();
    return true;
}
