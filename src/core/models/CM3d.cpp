/*
 * Reads, writes, shows in a tree and exports one M3D model. Read takes the 32-byte header, then
 * the object info blocks (CM3dInfo), links them into a parent tree, then the named sub-objects,
 * then 12-byte texture names. Each stage runs only when the one before was complete, and each
 * count is first limited by FitCount against the bytes left. Write emits the same layout, taking
 * the block and sub-object counts from the containers rather than from the stored fields.
 * FillTree, ProximityEdit and ExportObj reach sub-objects through the blocks that place them.
 */
#include "CM3d.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <memory>

CM3d::CM3d(IDocumentLink* document, std::uint32_t leadWord)
    : CDisplayItem(kM3d), m_Document(document), m_LeadWord(leadWord)
{
}

bool CM3d::Read(CByteReader& in)
{
    // A header cut short keeps the fields that are there (0 past the end),
    // the magic above all: a bare model is known by it when read again.
    const bool headerWhole = in.Remaining() >= 32;
    for (std::uint8_t& b : m_Magic)
        b = in.ReadByte();
    m_Unk4 = in.ReadS32();
    m_Unk2 = in.ReadS32();
    m_NumberOfBlocksInM3d = in.ReadU16();
    m_SubObjectCount = in.ReadU16();
    m_NumberTextureFiles = in.ReadS32();
    m_HeaderWord20 = in.ReadS32();
    m_HeaderWord24 = in.ReadS32();
    m_OffsetToNextM3D = in.ReadS32();
    if (!headerWhole) {
        // Nothing of what the counts promise is there.
        m_NumberOfBlocksInM3d = 0;
        m_SubObjectCount = 0;
        // A negative texture count is kept as read; reading and writing treat it as no texture
        // names.
        if (m_NumberTextureFiles > 0)
            m_NumberTextureFiles = 0;
        return false;
    }

    bool complete = true;
    // Each block takes at least its 2-byte length.
    std::size_t blocks = in.FitCount(static_cast<std::size_t>(m_NumberOfBlocksInM3d), 2);
    m_Blocks.Reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        auto block = std::make_unique<CM3dInfo>(this);
        // A block that fails to read is dropped and ends the loop, so every kept block was read
        // whole.
        if (!block->Read(in)) {
            complete = false;
            break;
        }
        m_Blocks.Add(std::move(block));
    }
    // This also catches a count that FitCount reduced.
    if (m_Blocks.GetCount() < m_NumberOfBlocksInM3d)
        complete = false;

    // Link every block but the first to its parent.
    for (int i = 1; i < m_Blocks.GetCount(); ++i) {
        CM3dInfo* block = m_Blocks.At<CM3dInfo>(i);
        int p = block->GetValue(CM3dInfo::kParent);
        CM3dInfo* parent = p == -1 ? nullptr : m_Blocks.At<CM3dInfo>(p);
        block->m_Parent = parent;
        if (parent)
            parent->m_Children.AddReference(block);
    }

    if (complete) {
        // Each sub-object takes at least its name and 36-byte body header.
        std::size_t subs = in.FitCount(static_cast<std::size_t>(m_SubObjectCount), 48);
        m_SubObjects.Reserve(subs);
        for (std::size_t i = 0; i < subs && complete; ++i) {
            char name[12];
            if (in.Remaining() < 12) {
                complete = false;
                break;
            }
            in.ReadBytes(name, sizeof name);
            auto sub = std::make_unique<CM3dSubObject>(this, m_Document, name);
            // A sub-object that failed after reading some vertices or polygons is still kept, and
            // the loop then stops; one that read nothing is dropped.
            if (!sub->Read(in)) {
                complete = false;
                if (sub->m_Vertices.GetCount() == 0 && sub->m_Polygons.GetCount() == 0)
                    break;
            }
            m_SubObjects.Add(std::move(sub));
        }
        if (m_SubObjects.GetCount() < m_SubObjectCount)
            complete = false;
    }

    if (complete && m_NumberTextureFiles > 0) {
        // Each name is 12 bytes, and the table is sized to the names that fit before they are
        // read.
        std::size_t names = in.FitCount(static_cast<std::size_t>(m_NumberTextureFiles), 12);
        m_TextureNames.resize(names);
        for (TextureName& n : m_TextureNames)
            in.ReadBytes(n.data(), n.size());
        if (names < static_cast<std::size_t>(m_NumberTextureFiles))
            complete = false;
    }

    if (!complete) {
        // Consumes the rest of the buffer, so anything the caller reads next finds nothing left.
        in.Skip(in.Remaining());
        m_NumberOfBlocksInM3d = m_Blocks.GetCount();
        m_SubObjectCount = m_SubObjects.GetCount();
        if (m_NumberTextureFiles > 0)
            m_NumberTextureFiles = static_cast<std::int32_t>(m_TextureNames.size());
    }
    return complete;
}

void CM3d::Write(CByteWriter& out) const
{
    for (std::uint8_t b : m_Magic)
        out.WriteByte(b);
    out.WriteS32(m_Unk4);
    out.WriteS32(m_Unk2);
    out.WriteU16(m_Blocks.GetCount());
    out.WriteU16(m_SubObjects.GetCount());
    out.WriteS32(m_NumberTextureFiles);
    out.WriteS32(m_HeaderWord20);
    out.WriteS32(m_HeaderWord24);
    out.WriteS32(m_OffsetToNextM3D);
    for (int i = 0; i < m_Blocks.GetCount(); ++i)
        m_Blocks.At<CM3dInfo>(i)->Write(out);
    for (int i = 0; i < m_SubObjects.GetCount(); ++i) {
        const CM3dSubObject* sub = m_SubObjects.At<CM3dSubObject>(i);
        out.WriteBytes(sub->m_Name, sizeof sub->m_Name);
        sub->Write(out);
    }
    if (m_NumberTextureFiles > 0) {
        std::size_t n = m_TextureNames.size();
        // Writes no more names than the count says or the table holds, whichever is smaller.
        if (static_cast<std::size_t>(m_NumberTextureFiles) < n)
            n = static_cast<std::size_t>(m_NumberTextureFiles);
        for (std::size_t i = 0; i < n; ++i)
            out.WriteBytes(m_TextureNames[i].data(), m_TextureNames[i].size());
    }
}

std::string CM3d::GetTextureName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_TextureNames.size()))
        return std::string();
    const TextureName& n = m_TextureNames[static_cast<std::size_t>(index)];
    return CText::FromFixed(n.data(), n.size());
}

void CM3d::FillTree(TreeEntry parent, ITreeSink& tree)
{
    // Redraw is turned off while the entries are added and turned back on at the end.
    tree.SetRedraw(false);
    TreeEntry header = tree.AddTreeEntry(parent, CText::Format("M3d Header %d", m_SubObjectCount), 1);
    TreeEntry textures = tree.AddTreeEntry(parent, CText::Format("Textures? %d", m_NumberTextureFiles), 4);

    tree.AddTreeEntry(header, CText::Format("Num Files %d", m_SubObjectCount), 1);
    tree.AddTreeEntry(header, CText::Format("Unk2 %d", m_Unk2), 1);
    tree.AddTreeEntry(header, CText::Format("Unk4 %d", m_Unk4), 1);
    tree.AddTreeEntry(header, CText::Format("m_NumberTextureFiles? (Possibly Hash Table) %d", m_NumberTextureFiles), 1);
    tree.AddTreeEntry(header, CText::Format("m_NumberOfBlocksInM3d %d", m_NumberOfBlocksInM3d), 1);
    tree.AddTreeEntry(
        header, CText::Format("m_OffsetToNextM3D %d %x", m_OffsetToNextM3D, static_cast<unsigned>(m_OffsetToNextM3D)),
        1);

    TreeEntry info = tree.AddTreeEntry(parent, CText::Format("Object Info %d", m_Blocks.GetCount()), 1);
    for (int i = 0; i < m_Blocks.GetCount(); ++i)
        m_Blocks.At<CM3dInfo>(i)->FillTreeEntry(info, tree, i);

    TreeEntry asTree = tree.AddTreeEntry(parent, "Object Info As Tree", 1);
    // The if skips the tree walk for a model that has no blocks.
    if (CM3dInfo* first = m_Blocks.At<CM3dInfo>(0))
        first->FillTreeRecursive(asTree, tree);

    for (int i = 0; i < GetTextureCount(); ++i)
        tree.AddTreeEntry(textures, GetTextureName(i), 4);

    for (int i = 0; i < m_SubObjects.GetCount(); ++i) {
        CM3dSubObject* sub = m_SubObjects.At<CM3dSubObject>(i);
        TreeEntry e = tree.AddTreeEntry(parent, CText::Format("[%d] %s", i, sub->GetLabel().c_str()), 0);
        tree.SetEntryData(e, sub);
        // Each sub-object entry carries the sub-object as its entry data.
        sub->AddPlaceholder(e, tree);
    }
    tree.SetRedraw(true);
}

// Only sub-objects that some block places are edited. A sub-object placed by two blocks is edited
// twice, and one placed by none is not edited.
void CM3d::ProximityEdit(const CVertex& point, double x, double y, double z)
{
    for (int i = 0; i < m_Blocks.GetCount(); ++i)
        for (CM3dSubObject* sub : m_Blocks.At<CM3dInfo>(i)->GetPlacedSubObjects())
            sub->ProximityEdit(point, x, y, z);
}

int CM3d::ExportObj(std::string& out, int& vertexTotal, const std::function<void(std::string&)>& drain) const
{
    // A hidden model adds nothing to out and counts no faces.
    if (!m_Visible)
        return 0;
    int faces = 0;
    for (int i = 0; i < m_Blocks.GetCount(); ++i) {
        const CM3dInfo* block = m_Blocks.At<CM3dInfo>(i);
        for (const CM3dSubObject* sub : block->GetPlacedSubObjects()) {
            // Each sub-object is offset by the position of the block that places it, and
            // vertexTotal is passed on to every sub-object in turn.
            faces += sub->ExportObj(out, block->GetX(), block->GetY(), block->GetZ(), vertexTotal);
            if (drain)
                drain(out);
        }
    }
    return faces;
}
