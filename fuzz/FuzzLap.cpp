// Lap files: read, write the values read in the file's layout, read that
// again; the second read must give the same values. The tree must fill.

#include "CByteWriter.h"
#include "CFuzzChecks.h"
#include "CLapFile.h"
#include "CLapItem.h"
#include "CMemoryTree.h"

#include <sstream>

namespace {
// The program never writes lap files; this writes what a read gave.
std::vector<std::uint8_t> Write(const CLapFile& lap)
{
    CByteWriter out;
    out.WriteU32(lap.m_Head0);
    out.WriteU32(lap.m_Head4);
    out.WriteBytes(lap.m_Head8, sizeof lap.m_Head8);
    out.WriteU16(lap.m_Head16);
    out.WriteU16(lap.m_Head18);
    out.WriteByte(lap.m_Head20);
    out.WriteByte(lap.m_Head21);
    out.WriteU16(lap.m_Head22);
    out.WriteU16(lap.m_Head24);
    for (std::uint32_t v :
         {lap.m_Head26, lap.m_Head30, lap.m_Head34, lap.m_Head38, lap.m_Head42, lap.m_Head46, lap.m_Head50})
        out.WriteU32(v);
    for (int i = 0; i < lap.GetCount(); ++i)
        for (std::int32_t w : lap.GetRecord(i)->m_W)
            out.WriteS32(w);
    return out.Take();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFuzzChecks::Quiet();
    CLapFile first;
    first.LoadFromBuffer(std::vector<std::uint8_t>(data, data + size));
    if (first.GetCount() != CLapFile::kRecordCount)
        std::abort();
    std::vector<std::uint8_t> once = Write(first);

    CLapFile second;
    second.LoadFromBuffer(once);
    CFuzzChecks::SameBytes(once, Write(second), "lap file");

    CMemoryTree tree;
    TreeEntry lap = first.FillTree(tree.GetRootEntry(), tree);
    std::ostringstream text;
    tree.Print(text, lap);
    return 0;
}
