/*
 * Collects edits to a model's blocks, sub-objects and texture names, and leaves the model as it is
 * until Finish and Apply. The edits are copies of blocks, new sub-objects each with its own block,
 * removed blocks and added texture names. Finish records the model both as it is and as it will
 * be: block pointers with their values, the sub-object list, counts and the texture table. It
 * returns the sub-objects that no remaining block places. Apply and Revert switch between the two
 * records through Set, while m_Held owns the objects out of the model so that a later switch can
 * bring them back. Finish must run before Apply or Revert.
 */
#include "CGltfModelEdit.h"

#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CText.h"

#include <algorithm>
#include <set>
#include <unordered_map>

// The texture table is copied, and added names stay in m_Textures until Apply.
CGltfModelEdit::CGltfModelEdit(CM3d& model) : m_Model(model), m_Textures(model.m_TextureNames) {}

CGltfModelEdit::~CGltfModelEdit() = default;

namespace {
// Makes a new block with block's values and record length, placed at x, y, z; Finish later hands
// it to m_Held.
std::unique_ptr<CM3dInfo> CopyOf(CM3d& model, const CM3dInfo& block, int x, int y, int z)
{
    auto copy = std::make_unique<CM3dInfo>(&model);
    copy->m_Values = block.m_Values;
    copy->m_RecordLength = block.m_RecordLength;
    // The first block has no parent whatever its value says; nor has its
    // copy.
    if (model.m_Blocks.IndexOf(&block) == 0)
        copy->SetValue(CM3dInfo::kParent, -1);
    copy->SetValue(CM3dInfo::kX, x);
    copy->SetValue(CM3dInfo::kY, y);
    copy->SetValue(CM3dInfo::kZ, z);
    return copy;
}
} // namespace

int CGltfModelEdit::AddCopy(const CM3dInfo& block, int x, int y, int z)
{
    m_Copies.push_back(CopyOf(m_Model, block, x, y, z));
    // BlocksAfter counts the kept blocks plus every pending copy and new object, so this is the
    // last place in the block list as counted at this call.
    return BlocksAfter() - 1;
}

int CGltfModelEdit::AddObject(std::unique_ptr<CM3dSubObject> sub, const CM3dInfo& block, int x, int y, int z)
{
    // The new sub-object is pointed at this model before it is added to the model.
    sub->m_Model = &m_Model;
    m_NewObjects.push_back({CopyOf(m_Model, block, x, y, z), std::move(sub)});
    return BlocksAfter() - 1;
}

int CGltfModelEdit::SubObjectsAfter() const
{
    return m_Model.m_SubObjects.GetCount() + static_cast<int>(m_NewObjects.size());
}

// Checks both the model's sub-objects and the new ones not yet applied, so a name found free is
// taken in neither.
bool CGltfModelEdit::HasSubObjectName(const std::string& name) const
{
    for (int i = 0; i < m_Model.m_SubObjects.GetCount(); ++i)
        if (m_Model.m_SubObjects.At<CM3dSubObject>(i)->GetName() == name)
            return true;
    return std::any_of(m_NewObjects.begin(), m_NewObjects.end(),
                       [&name](const NewObject& o) { return o.sub->GetName() == name; });
}

int CGltfModelEdit::Texture(const std::string& name)
{
    for (std::size_t i = 0; i < m_Textures.size(); ++i) {
        const std::array<char, 12>& t = m_Textures[i];
        // A name is the 12 bytes up to the first NUL, compared without case.
        const std::string text(t.data(), std::find(t.begin(), t.end(), '\0'));
        if (CText::EqualsNoCase(text, name))
            return static_cast<int>(i);
    }
    // A new name needs room for its NUL in 12 bytes, so it can have at most 11 characters. The
    // method also gives -1 once the table holds kMaxTextures names.
    if (static_cast<int>(m_Textures.size()) >= kMaxTextures || name.size() > 11)
        return -1;
    std::array<char, 12> t{};
    std::copy(name.begin(), name.end(), t.begin());
    m_Textures.push_back(t);
    return static_cast<int>(m_Textures.size()) - 1;
}

bool CGltfModelEdit::Remove(CM3dInfo* block)
{
    const int at = m_Model.m_Blocks.IndexOf(block);
    // at is -1 for a block not in the model and 0 for the first block; neither one can be removed.
    // A block passed twice is listed once.
    if (at <= 0)
        return false;
    if (std::find(m_Removed.begin(), m_Removed.end(), block) == m_Removed.end())
        m_Removed.push_back(block);
    return true;
}

int CGltfModelEdit::BlocksAfter() const
{
    return m_Model.m_Blocks.GetCount() - static_cast<int>(m_Removed.size()) + static_cast<int>(m_Copies.size()) +
           static_cast<int>(m_NewObjects.size());
}

std::vector<const CM3dSubObject*> CGltfModelEdit::Finish()
{
    const int n = m_Model.m_Blocks.GetCount();
    // m_Before keeps the counts and texture table as they are now, so Revert can restore them.
    m_Before.blockCount = m_Model.m_NumberOfBlocksInM3d;
    m_Before.subCount = m_Model.m_SubObjectCount;
    m_Before.textures = m_Model.m_TextureNames;
    m_Before.textureCount = m_Model.m_NumberTextureFiles;
    std::vector<char> removed(static_cast<std::size_t>(n), 0);
    std::vector<int> newIndex(static_cast<std::size_t>(n), -1);
    std::set<const CM3dSubObject*> placedByRemoved, placedAfter;
    for (int i = 0, kept = 0; i < n; ++i) {
        CM3dInfo* b = m_Model.m_Blocks.At<CM3dInfo>(i);
        m_Before.blocks.push_back(b);
        m_Before.values.push_back(b->m_Values);
        removed[static_cast<std::size_t>(i)] =
            std::find(m_Removed.begin(), m_Removed.end(), b) != m_Removed.end() ? 1 : 0;
        // A sub-object placed by both a removed block and a kept block lands in both sets and
        // stays.
        for (const CM3dSubObject* s : b->GetPlacedSubObjects())
            (removed[static_cast<std::size_t>(i)] ? placedByRemoved : placedAfter).insert(s);
        if (!removed[static_cast<std::size_t>(i)])
            newIndex[static_cast<std::size_t>(i)] = kept++;
    }
    // A sub-object placed by a copy stays, even when the only block in the model that placed it is
    // removed.
    for (const auto& c : m_Copies)
        for (const CM3dSubObject* s : c->GetPlacedSubObjects())
            placedAfter.insert(s);
    for (int i = 0; i < m_Model.m_SubObjects.GetCount(); ++i)
        m_Before.subs.push_back(m_Model.m_SubObjects.GetAt(i));

    // The sub-objects that go, by position.
    std::vector<const CM3dSubObject*> gone;
    std::vector<int> gonePositions;
    // gonePositions is built in ascending order, which the lower_bound below depends on.
    for (int i = 0; i < m_Model.m_SubObjects.GetCount(); ++i) {
        const CM3dSubObject* s = m_Model.m_SubObjects.At<CM3dSubObject>(i);
        if (placedByRemoved.count(s) && !placedAfter.count(s)) {
            gone.push_back(s);
            gonePositions.push_back(i);
        } else {
            m_After.subs.push_back(m_Model.m_SubObjects.GetAt(i));
        }
    }

    // A parent index in the list as it becomes: a removed parent's own
    // parent in its place. An index outside the list stays as it is.
    auto parentAfter = [&](int p) {
        // Example: with block 2 removed, and block 3's parent being 2 whose parent is 1, block 3's
        // parent becomes block 1's new index. More than n steps means the parents loop among
        // removed blocks, and the result is -1.
        for (int steps = 0; p >= 0 && p < n && removed[static_cast<std::size_t>(p)]; ++steps) {
            if (steps > n)
                return -1;
            p = m_Model.m_Blocks.At<CM3dInfo>(p)->GetValue(CM3dInfo::kParent);
        }
        return p >= 0 && p < n ? newIndex[static_cast<std::size_t>(p)] : p;
    };
    auto valuesAfter = [&](const CM3dInfo& b, bool first) {
        std::vector<int> v = b.m_Values;
        // The first block's parent value is left as it is, since Set never links the first block.
        if (!first && v.size() > static_cast<std::size_t>(CM3dInfo::kParent))
            v[CM3dInfo::kParent] = parentAfter(v[CM3dInfo::kParent]);
        if (!gonePositions.empty() && v.size() > static_cast<std::size_t>(CM3dInfo::kFirstPlaced) &&
            b.GetValue(CM3dInfo::kPlacedCount) > 0) {
            // firstPlaced moves down by the number of gone sub-objects before it. Example: with
            // gone positions 1 and 4, a first placed sub-object at 5 becomes 3.
            const int firstPlaced = v[CM3dInfo::kFirstPlaced];
            v[CM3dInfo::kFirstPlaced] -= static_cast<int>(
                std::lower_bound(gonePositions.begin(), gonePositions.end(), firstPlaced) - gonePositions.begin());
        }
        return v;
    };
    for (int i = 0; i < n; ++i) {
        if (removed[static_cast<std::size_t>(i)])
            continue;
        const CM3dInfo* b = m_Model.m_Blocks.At<CM3dInfo>(i);
        m_After.blocks.push_back(m_Model.m_Blocks.GetAt(i));
        m_After.values.push_back(valuesAfter(*b, i == 0));
    }
    for (auto& c : m_Copies) {
        m_After.blocks.push_back(c.get());
        m_After.values.push_back(valuesAfter(*c, false));
        CObject* raw = c.get();
        // The copy is owned by m_Held until Set moves it into the model.
        m_Held.emplace(raw, std::move(c));
    }
    m_Copies.clear();
    // Each new sub-object after the last, placed by its block alone.
    for (NewObject& o : m_NewObjects) {
        std::vector<int> v = valuesAfter(*o.block, false);
        // The new sub-object's position comes after all kept sub-objects and the new ones made
        // before it.
        const int at = static_cast<int>(m_After.subs.size());
        if (v.size() > static_cast<std::size_t>(CM3dInfo::kFirstPlaced)) {
            v[CM3dInfo::kPlacedCount] = 1;
            v[CM3dInfo::kFirstPlaced] = at;
        }
        m_After.blocks.push_back(o.block.get());
        m_After.values.push_back(std::move(v));
        m_After.subs.push_back(o.sub.get());
        CObject* block = o.block.get();
        CObject* sub = o.sub.get();
        m_Held.emplace(block, std::move(o.block));
        m_Held.emplace(sub, std::move(o.sub));
    }
    m_NewObjectCount = static_cast<int>(m_NewObjects.size());
    m_NewObjects.clear();
    m_After.blockCount = static_cast<int>(m_After.blocks.size());
    m_After.subCount = static_cast<int>(m_After.subs.size());
    m_After.textures = m_Textures;
    // When no texture name was added, the stored file count is kept; otherwise it becomes the size
    // of the new table.
    m_After.textureCount = m_Textures.size() == m_Model.m_TextureNames.size()
                               ? m_Model.m_NumberTextureFiles
                               : static_cast<std::int32_t>(m_Textures.size());
    return gone;
}

void CGltfModelEdit::Set(const State& s)
{
    // Every block and sub-object, whether in the model or held, goes into one owning map, so what
    // the state leaves out can go back to m_Held.
    std::map<CObject*, std::unique_ptr<CObject>> all = std::move(m_Held);
    m_Held.clear();
    for (int i = m_Model.m_Blocks.GetCount(); i-- > 0;) {
        CObject* o = m_Model.m_Blocks.DetachAt(i);
        all[o].reset(o);
    }
    for (int i = m_Model.m_SubObjects.GetCount(); i-- > 0;) {
        CObject* o = m_Model.m_SubObjects.DetachAt(i);
        all[o].reset(o);
    }
    for (std::size_t i = 0; i < s.blocks.size(); ++i) {
        // Each pointer in a state Finish built is found here, because that state lists only
        // objects of the model, its copies or its new objects.
        auto it = all.find(s.blocks[i]);
        auto* b = static_cast<CM3dInfo*>(it->second.release());
        all.erase(it);
        b->m_Values = s.values[i];
        // Old links are cleared here and rebuilt below from the parent values just set.
        b->m_Parent = nullptr;
        b->m_Children.RemoveAll();
        m_Model.m_Blocks.Add(b);
    }
    for (CObject* o : s.subs) {
        auto it = all.find(o);
        m_Model.m_SubObjects.Add(it->second.release());
        all.erase(it);
    }
    m_Held = std::move(all);
    // Linked as a read links them: every block but the first to the block
    // its parent value names.
    for (int i = 1; i < m_Model.m_Blocks.GetCount(); ++i) {
        CM3dInfo* block = m_Model.m_Blocks.At<CM3dInfo>(i);
        const int p = block->GetValue(CM3dInfo::kParent);
        // A parent value here is -1 or an index into the list as just rebuilt.
        CM3dInfo* parent = p == -1 ? nullptr : m_Model.m_Blocks.At<CM3dInfo>(p);
        block->m_Parent = parent;
        if (parent)
            parent->m_Children.AddReference(block);
    }
    m_Model.m_NumberOfBlocksInM3d = s.blockCount;
    m_Model.m_SubObjectCount = s.subCount;
    m_Model.m_TextureNames = s.textures;
    m_Model.m_NumberTextureFiles = s.textureCount;
}

void CGltfModelEdit::Apply()
{
    // Apply and Revert do nothing when the model is already in the state asked for.
    if (m_Applied)
        return;
    m_Applied = true;
    Set(m_After);
}

void CGltfModelEdit::Revert()
{
    if (!m_Applied)
        return;
    m_Applied = false;
    Set(m_Before);
}
