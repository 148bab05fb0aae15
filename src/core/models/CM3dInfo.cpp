/*
 * One object info block of an M3D model: a length-prefixed record of signed 16-bit values, held as
 * ints and read or changed by index (kParent, kPlacedCount, kFirstPlaced, kX, kY, kZ). A block
 * places a run of its model's sub-objects, and CM3d::Read links it to its parent and children.
 * FillTreeEntry and FillTreeRecursive remember the entries they add, so RefreshTreeTexts can
 * update those texts in the same tree after edits.
 */
#include "CM3dInfo.h"

#include "CByteReader.h"
#include "CByteWriter.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <cmath>
#include <utility>

bool CM3dInfo::Read(CByteReader& in)
{
    if (in.Remaining() < 2) {
        in.ReadU16();
        return false;
    }
    m_RecordLength = in.ReadU16();
    // The length counts its own 2 bytes: length 10 gives 4 values, and a length below 2 gives
    // none.
    int count = m_RecordLength / 2 - 1;
    if (count < 0)
        count = 0;
    // When the values do not fit, the rest of the buffer is skipped and nothing is stored.
    if (in.Remaining() < static_cast<std::size_t>(count) * 2) {
        in.Skip(in.Remaining());
        return false;
    }
    m_Values.resize(static_cast<std::size_t>(count));
    for (int& v : m_Values)
        v = in.ReadS16();
    return true;
}

void CM3dInfo::Write(CByteWriter& out) const
{
    out.WriteU16(m_RecordLength);
    for (int v : m_Values)
        out.WriteU16(v);
}

// An index outside the record gives 0, so a short record places nothing, and CM3d::Read links it
// under block 0.
int CM3dInfo::GetValue(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Values.size()))
        return 0;
    return m_Values[static_cast<std::size_t>(index)];
}

void CM3dInfo::SetValue(int index, int value)
{
    // Out-of-range writes are ignored, so PlaceAt does nothing on a record too short for
    // coordinates.
    if (index < 0 || index >= static_cast<int>(m_Values.size()))
        return;
    m_Values[static_cast<std::size_t>(index)] = value;
}

std::vector<CM3dSubObject*> CM3dInfo::GetPlacedSubObjects() const
{
    std::vector<CM3dSubObject*> placed;
    int count = GetValue(kPlacedCount);
    int first = GetValue(kFirstPlaced);
    if (!m_Model)
        return placed;
    // Looks up sub-objects first to first + count - 1; lookups that give null are skipped.
    for (int j = 0; j < count; ++j)
        if (CM3dSubObject* s = m_Model->m_SubObjects.At<CM3dSubObject>(first + j))
            placed.push_back(s);
    return placed;
}

std::string CM3dInfo::GetValuesLine() const
{
    // Example: the values 1, -2 and 3 give "3: 1,-2,3".
    std::string s = std::to_string(m_Values.size()) + ": ";
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        if (i)
            s += ',';
        s += std::to_string(m_Values[i]);
    }
    return s;
}

std::string CM3dInfo::GetEntryText() const
{
    int count = GetValue(kPlacedCount);
    if (count < 1)
        return "Empty Grid";
    std::string text;
    for (CM3dSubObject* s : GetPlacedSubObjects())
        text += "[" + s->GetName() + "]";
    return text;
}

void CM3dInfo::FillTreeEntry(TreeEntry parent, ITreeSink& tree, int index)
{
    // Deletes the entry made earlier, so filling again does not leave two entries for one block.
    if (m_TreeEntry && m_Tree)
        m_Tree->DeleteEntry(m_TreeEntry);
    m_Tree = &tree;
    m_TreeEntry = tree.AddTreeEntry(parent, GetEntryText(), 0);
    tree.SetEntryData(m_TreeEntry, this);

    // Child order is values, x, y, z, then the placed sub-objects; RefreshTreeTexts relies on this
    // order.
    TreeEntry values = tree.AddTreeEntry(m_TreeEntry, "[" + std::to_string(index) + "] " + GetValuesLine(), 1);
    tree.SetEntryData(values, this);
    tree.AddTreeEntry(m_TreeEntry, CText::Format("x=%d", GetValue(kX)), 5);
    tree.AddTreeEntry(m_TreeEntry, CText::Format("y=%d", GetValue(kY)), 5);
    tree.AddTreeEntry(m_TreeEntry, CText::Format("z=%d", GetValue(kZ)), 5);
    int count = GetValue(kPlacedCount);
    int j = 0;
    for (CM3dSubObject* s : GetPlacedSubObjects())
        tree.AddTreeEntry(m_TreeEntry, CText::Format("subFiles=%d of %d %s", j++, count, s->GetName().c_str()), 0);
}

void CM3dInfo::FillTreeRecursive(TreeEntry parent, ITreeSink& tree)
{
    // Depth first in children order, without recursion: parent chains in a
    // file can be as long as the block list.
    std::vector<std::pair<CM3dInfo*, TreeEntry>> stack{{this, parent}};
    while (!stack.empty()) {
        auto [block, under] = stack.back();
        stack.pop_back();
        TreeEntry e = tree.AddTreeEntry(under, block->GetValuesLine(), 1);
        block->m_AsTreeEntry = e;
        // Children are pushed in reverse so that the first child is popped, and shown, first.
        for (int i = block->m_Children.GetCount() - 1; i >= 0; --i)
            stack.emplace_back(block->m_Children.At<CM3dInfo>(i), e);
    }
}

void CM3dInfo::RefreshTreeTexts(ITreeSink& tree) const
{
    // Only updates entries made in this same tree.
    if (!m_TreeEntry || m_Tree != &tree)
        return;
    if (m_AsTreeEntry)
        tree.SetEntryText(m_AsTreeEntry, GetValuesLine());
    tree.SetEntryText(m_TreeEntry, GetEntryText());
    if (tree.GetChildCount(m_TreeEntry) < 4)
        return;
    // The values entry keeps the block's number: "[3] count: v0,v1,...".
    const TreeEntry values = tree.GetChild(m_TreeEntry, 0);
    const std::string old = tree.GetText(values);
    const std::size_t close = old.find("] ");
    if (!old.empty() && old[0] == '[' && close != std::string::npos)
        tree.SetEntryText(values, old.substr(0, close + 2) + GetValuesLine());
    tree.SetEntryText(tree.GetChild(m_TreeEntry, 1), CText::Format("x=%d", GetValue(kX)));
    tree.SetEntryText(tree.GetChild(m_TreeEntry, 2), CText::Format("y=%d", GetValue(kY)));
    tree.SetEntryText(tree.GetChild(m_TreeEntry, 3), CText::Format("z=%d", GetValue(kZ)));
}

int CM3dInfo::ToBlockValue(double v)
{
    // NaN gives 0, since NaN never equals itself. Other values are truncated toward zero and then
    // clamped, so 40000.7 gives 32767 and -12.9 gives -12.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    if (v > 32767.0)
        return 32767;
    if (v < -32768.0)
        return -32768;
    return static_cast<int>(v);
}

void CM3dInfo::PlaceAt(double x, double y, double z)
{
    // Clamping keeps each coordinate within the 16 bits that Write stores.
    SetValue(kX, ToBlockValue(x));
    SetValue(kY, ToBlockValue(y));
    SetValue(kZ, ToBlockValue(z));
}
