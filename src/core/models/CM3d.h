#pragma once

#include "CDisplayItem.h"
#include "CVector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CByteReader;
class CByteWriter;
class CVertex;
class IDocumentLink;

// One M3D model: header, object info blocks, sub-objects and texture names.
class CM3d : public CDisplayItem {
public:
    using TextureName = std::array<char, 12>;

    CM3d(IDocumentLink* document, std::uint32_t leadWord);

    // Reads one model from the reader's position. False when the buffer ends
    // inside the model: what was read whole is kept and the counts describe
    // it, so that writing gives a model that reads back the same.
    bool Read(CByteReader& in);
    void Write(CByteWriter& out) const;

    void FillTree(TreeEntry parent, ITreeSink& tree);
    void ExpandSubTree(ITreeSink&, TreeEntry) override {}
    void ProximityEdit(const CVertex& point, double x, double y, double z);
    // Wavefront OBJ text of a visible model: every sub-object each block
    // places, at the block's position. Returns the number of faces written.
    // drain, when given, is called after each sub-object and may take the
    // text written so far out of out.
    int ExportObj(std::string& out, int& vertexTotal, const std::function<void(std::string&)>& drain = nullptr) const;

    // Texture name at index (text up to the first NUL); empty when the
    // index is outside the table.
    std::string GetTextureName(int index) const;
    int GetTextureCount() const { return static_cast<int>(m_TextureNames.size()); }

    IDocumentLink* m_Document;
    CVector m_SubObjects{-1};
    CVector m_Blocks{-1};
    std::uint32_t m_LeadWord;
    std::int32_t m_OffsetToNextM3D = 0;
    std::int32_t m_HeaderWord24 = 0;
    std::int32_t m_HeaderWord20 = 0;
    std::int32_t m_NumberTextureFiles = 0;
    std::int32_t m_Unk4 = 0;
    int m_NumberOfBlocksInM3d = 0;
    std::int32_t m_Unk2 = 0;
    int m_SubObjectCount = 0;
    std::uint8_t m_Magic[4] = {0, 0, 0, 0};
    std::vector<TextureName> m_TextureNames;
};
