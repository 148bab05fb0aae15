#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CM3d;
class CM3dInfo;
class CM3dSubObject;
class CObject;

// A change of a model's make-up by an import: blocks added (copies of
// blocks of the model at new positions) and removed (their children
// re-parented to their parents), new sub-objects each placed by a new
// block (a copy of a block of the model), textures added to the model's
// table, and the sub-objects that no block places any more removed with
// them. The model's lists, its blocks' values and its
// counts are kept as they were and as they become; Apply and Revert switch
// between the two, so a revert gives the model back exactly. What is not in
// the model at a time is held here.
class CGltfModelEdit {
public:
    explicit CGltfModelEdit(CM3d& model);
    ~CGltfModelEdit();
    CGltfModelEdit(const CGltfModelEdit&) = delete;
    CGltfModelEdit& operator=(const CGltfModelEdit&) = delete;

    CM3d& Model() const { return m_Model; }

    // A copy of block (one of the model's) at (x, y, z), with the same
    // parent, appended after the model's last block. Its position in the
    // block list once applied.
    int AddCopy(const CM3dInfo& block, int x, int y, int z);
    // Removes block; its children go to its parent. The model's first block
    // is never removed: false for it.
    bool Remove(CM3dInfo* block);
    int BlocksAfter() const;

    // A new sub-object, placed by a copy of block at (x, y, z) appended
    // after the model's last block; the sub-object goes after the model's
    // last one. The new block's position in the block list once applied.
    int AddObject(std::unique_ptr<CM3dSubObject> sub, const CM3dInfo& block, int x, int y, int z);
    int SubObjectsAfter() const;
    // After Finish: the position in the block list of the block of the
    // k-th sub-object added.
    int NewObjectBlock(int k) const { return static_cast<int>(m_After.blocks.size()) - m_NewObjectCount + k; }
    // Whether a sub-object of the model, or one added, has the name.
    bool HasSubObjectName(const std::string& name) const;
    // The index of the texture name in the model's table as it becomes: a
    // name the table lacks is added when there is room (kMaxTextures);
    // -1 when there is not.
    int Texture(const std::string& name);
    static constexpr int kMaxTextures = 21;

    // Works out the model as it becomes; called once, after the additions
    // and removals and before Apply. The sub-objects that no block places
    // any more, which go with their blocks.
    std::vector<const CM3dSubObject*> Finish();

    void Apply();
    void Revert();

private:
    struct State {
        std::vector<CObject*> blocks; // CM3dInfo
        std::vector<std::vector<int>> values;
        std::vector<CObject*> subs; // CM3dSubObject
        int blockCount = 0, subCount = 0;
        std::vector<std::array<char, 12>> textures;
        std::int32_t textureCount = 0;
    };
    void Set(const State& s);

    CM3d& m_Model;
    std::vector<std::unique_ptr<CM3dInfo>> m_Copies; // made by AddCopy, until Finish
    struct NewObject {
        std::unique_ptr<CM3dInfo> block;
        std::unique_ptr<CM3dSubObject> sub;
    };
    std::vector<NewObject> m_NewObjects; // made by AddObject, until Finish
    int m_NewObjectCount = 0;
    std::vector<std::array<char, 12>> m_Textures; // the table as it becomes
    std::vector<const CM3dInfo*> m_Removed;
    State m_Before, m_After;
    bool m_Applied = false;
    std::map<CObject*, std::unique_ptr<CObject>> m_Held; // items not in the model now
};
