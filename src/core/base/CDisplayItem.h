#pragma once

#include "CObject.h"
#include "ITreeSink.h"

#include <cstdint>
#include <string>

// Base of every data object that can be shown and picked in the object tree.
class CDisplayItem : public CObject {
public:
    // Type codes of the concrete classes; the tree and several commands test them.
    enum TypeCode {
        kM3d = 1,
        kM3dSubObject = 2,
        kM3dInfo = 3,
        kPolygon = 5,
        kVertex = 6,
        kBfp = 7,
        kBfa = 8,
        kBfaImage = 9,
        kBfpKeep = 10,
        kWall = 12,
        kDam = 13,
        kDataPair = 14,
        kWallItem = 15,
        kLapFile = 16,
        kLapItem = 17,
        kAIItem = 18,
    };

    explicit CDisplayItem(int typeCode) : m_TypeCode(static_cast<std::uint8_t>(typeCode)) {}
    CDisplayItem(const CDisplayItem&) = default;
    CDisplayItem& operator=(const CDisplayItem&) = default;
    ~CDisplayItem() override = default;

    int GetType() const { return m_TypeCode; }
    bool IsType(int code) const { return m_TypeCode == code; }

    // Double-click on the object's tree entry: the text the editor shows
    // for it (points and object info blocks open their editors instead).
    virtual std::string ShowData() const;
    // The object's entry is about to expand or collapse; fill the branch lazily.
    virtual void ExpandSubTree(ITreeSink& tree, TreeEntry entry) = 0;
    // A click in the tree while the object's entry is selected.
    virtual void OnClick() {}

    bool m_Visible = true;

private:
    // The members are bytes, so that the small records deriving from this
    // (points, triangles; hundreds of thousands of them) start right after.
    std::uint8_t m_TypeCode;
};
