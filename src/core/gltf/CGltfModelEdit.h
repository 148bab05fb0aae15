#pragma once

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
// re-parented to their parents), and the sub-objects that no block places
// any more removed with them. The model's lists, its blocks' values and its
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
    };
    void Set(const State& s);

    CM3d& m_Model;
    std::vector<std::unique_ptr<CM3dInfo>> m_Copies; // made by AddCopy, until Finish
    std::vector<const CM3dInfo*> m_Removed;
    State m_Before, m_After;
    bool m_Applied = false;
    std::map<CObject*, std::unique_ptr<CObject>> m_Held; // items not in the model now
};
