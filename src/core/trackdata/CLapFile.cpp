/*
 * Load reads the whole file into memory and hands it to LoadFromBuffer, which reads the header
 * field by field and then kRecordCount CLapItem records, each reading itself from the same reader.
 * FillTree adds a "Lap File" entry and one line per record under it.
 */
#include "CLapFile.h"

#include "CByteReader.h"
#include "CFileIO.h"
#include "CLapItem.h"

CLapFile::~CLapFile() { m_Records.RemoveAll(); }

CLapItem* CLapFile::GetRecord(int i) const { return m_Records.At<CLapItem>(i); }

bool CLapFile::Load(const std::string& path, std::string* error)
{
    std::vector<std::uint8_t> data;
    // When the read fails, the header and records from before stay as they were.
    if (!CFileIO::ReadAll(path, data, error))
        return false;
    LoadFromBuffer(data);
    return true;
}

void CLapFile::LoadFromBuffer(const std::vector<std::uint8_t>& data)
{
    CByteReader in(data);
    // The field sizes add up to kHeaderSize: 4 + 4 + 8 + 2 + 2 + 1 + 1 + 2 + 2 + 7 × 4 = 54, and
    // each name gives the field's offset.
    m_Head0 = in.ReadU32();
    m_Head4 = in.ReadU32();
    in.ReadBytes(m_Head8, sizeof m_Head8);
    m_Head16 = in.ReadU16();
    m_Head18 = in.ReadU16();
    m_Head20 = in.ReadByte();
    m_Head21 = in.ReadByte();
    m_Head22 = in.ReadU16();
    m_Head24 = in.ReadU16();
    m_Head26 = in.ReadU32();
    m_Head30 = in.ReadU32();
    m_Head34 = in.ReadU32();
    m_Head38 = in.ReadU32();
    m_Head42 = in.ReadU32();
    m_Head46 = in.ReadU32();
    m_Head50 = in.ReadU32();
    // The list is emptied first, so loading again replaces the records instead of appending to
    // them.
    m_Records.RemoveAll();
    m_Records.Reserve(kRecordCount);
    // The record count is always kRecordCount, whatever the size of the data.
    for (int i = 0; i < kRecordCount; ++i) {
        CLapItem* item = new CLapItem();
        item->Read(in);
        m_Records.Add(item);
    }
}

TreeEntry CLapFile::FillTree(TreeEntry entry, ITreeSink& tree)
{
    // Drawing is off while the lines are added and back on once they are all in.
    tree.SetRedraw(false);
    TreeEntry lap = tree.AddTreeEntry(entry, "Lap File", 1);
    for (int i = 0; i < m_Records.GetCount(); ++i)
        tree.AddTreeEntry(lap, GetRecord(i)->GetLabel(i), 1);
    tree.SetRedraw(true);
    return lap;
}
