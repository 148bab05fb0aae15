#pragma once

#include "CDisplayItem.h"

#include <string>

class CBfpKeep;
class CByteReader;
class CByteWriter;

// One segment of a keep file's boundary: it joins two points of the first
// boundary wall ("from" and "to"), with six words nobody interprets.
class CWallItem : public CDisplayItem {
public:
    explicit CWallItem(CBfpKeep* owner = nullptr) : CDisplayItem(kWallItem), m_Owner(owner) {}

    // Eight 16-bit words: word 1-4, from, to, word 7, word 8.
    void Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    // Tree text of the item at position index of the wall items list.
    std::string GetText(int index) const;

    // The object tree's "Add..." and "Remove..." on a wall item: they change
    // nothing and only give the text the editor shows to say so.
    std::string Add() const;
    std::string Remove() const;

    void ExpandSubTree(ITreeSink&, TreeEntry) override {}

    static constexpr int kFileSize = 16;

    CBfpKeep* m_Owner;
    int m_Word1 = 0;
    int m_Word2 = 0;
    int m_Word3 = 0;
    int m_Word4 = 0;
    int m_From = 0;
    int m_To = 0;
    int m_Word7 = 0;
    int m_Word8 = 0;
};
