#pragma once

#include "CDisplayItem.h"
#include "CVector.h"

#include <cstdint>
#include <string>

class CByteReader;
class CByteWriter;
class CM3d;
class CVertex;
class IDocumentLink;

// A named mesh of a model: vertices and triangular polygons.
class CM3dSubObject : public CDisplayItem {
public:
    CM3dSubObject(CM3d* model, IDocumentLink* document, const char name[12]);

    // Reads the body that follows the name; false when the buffer ends
    // inside it (the lists then hold the whole records that were there).
    bool Read(CByteReader& in);
    // Writes the body (the model writes the name in front of it).
    void Write(CByteWriter& out) const;

    std::string GetName() const;
    // "[name] [name from its ninth byte] Pts=%d Polys=%d"
    std::string GetLabel() const;
    void AddPlaceholder(TreeEntry entry, ITreeSink& tree);
    void ExpandSubTree(ITreeSink& tree, TreeEntry entry) override;
    // Gives the entries of the points (once the branch is filled) the
    // points' current coordinates.
    void RefreshPointTexts(ITreeSink& tree) const;

    // Moves every vertex closer than 2.0 to the edited point to (x, y, z).
    void ProximityEdit(const CVertex& point, double x, double y, double z);

    CVertex* GetVertex(int index) const;

    // Wavefront OBJ text: a "g" line, the vertices moved by the offset, a
    // "g" line and one "usemtl R%dG%dB%d" and "f %d %d %d" pair per polygon,
    // numbering the vertices on from vertexTotal, which grows by the
    // vertices written. A polygon with a corner outside the vertices is left
    // out. Returns the number of faces written.
    int ExportObj(std::string& out, double ox, double oy, double oz, int& vertexTotal) const;

    IDocumentLink* m_Document;
    CM3d* m_Model;
    CVector m_Vertices{-1};
    CVector m_Polygons{-1};
    std::uint16_t m_Header[14] = {0};
    int m_FilePosition = 0;
    std::uint16_t m_PolygonCount = 0;
    std::uint16_t m_VertexCount = 0;
    std::uint16_t m_SizeHi = 0;
    std::uint16_t m_Size = 0;
    char m_Name[12] = {0};

private:
    // The "Points" entry of the filled branch; 0 before.
    TreeEntry m_PointsEntry = 0;
    // Child entry standing for the branch not yet filled; 0 when none.
    TreeEntry m_Placeholder = 0;
};
