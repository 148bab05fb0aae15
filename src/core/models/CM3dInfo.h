#pragma once

#include "CDisplayItem.h"
#include "CVector.h"

#include <string>
#include <vector>

class CByteReader;
class CByteWriter;
class CM3d;
class CM3dSubObject;

// Object info block of a model: a record of signed 16-bit values that places
// a run of sub-objects at a position and links the blocks into a tree.
class CM3dInfo : public CDisplayItem {
public:
    // A number from the editor as a block stores it: truncated toward zero
    // and held in signed 16 bits (out of range clamps, not-a-number is 0).
    static int ToBlockValue(double v);

    // Value positions the program uses.
    enum {
        kParent = 1,
        kDamageLevel = 2,
        kX = 28,
        kZ = 30,
        kY = 32,
        kPlacedCount = 37,
        kFirstPlaced = 39,
    };

    explicit CM3dInfo(CM3d* model) : CDisplayItem(kM3dInfo), m_Model(model) {}

    // Reads the record; false when the buffer ends inside it.
    bool Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    // A value of the record; 0 for positions the record does not have.
    int GetValue(int index) const;
    // Sets a value the record has; positions beyond the record are ignored
    // (the file has no room for them).
    void SetValue(int index, int value);
    int GetValueCount() const { return static_cast<int>(m_Values.size()); }

    int GetX() const { return GetValue(kX); }
    int GetY() const { return GetValue(kY); }
    int GetZ() const { return GetValue(kZ); }
    // Sub-objects placed by the block, in order; missing ones are left out.
    std::vector<CM3dSubObject*> GetPlacedSubObjects() const;

    // "count: v0,v1,..."
    std::string GetValuesLine() const;
    std::string GetEntryText() const;
    void FillTreeEntry(TreeEntry parent, ITreeSink& tree, int index);
    void FillTreeRecursive(TreeEntry parent, ITreeSink& tree);
    // The texts of the block's entries (its own, its values and its x, y
    // and z, and its line under "Object Info As Tree") as the values are
    // now.
    void RefreshTreeTexts(ITreeSink& tree) const;

    // Places the block at the values the block editor was accepted with, as
    // ToBlockValue stores them.
    void PlaceAt(double x, double y, double z);
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    CM3d* m_Model;
    CM3dInfo* m_Parent = nullptr;
    CVector m_Children{-1}; // references; the model's block list owns the blocks
    std::vector<int> m_Values;
    int m_RecordLength = 0;
    TreeEntry m_TreeEntry = 0;
    TreeEntry m_AsTreeEntry = 0; // the line under "Object Info As Tree"
    ITreeSink* m_Tree = nullptr;
};
