#pragma once

#include "CGltfIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

class CBfp;
class CBfpKeep;
class CTextureArchives;
class CWall;

// A track as one binary glTF 2.0 file (.glb), for Blender, web viewers and
// other 3D tools.
//
// Models: every sub-object becomes one mesh (its vertices with their
// texture coordinates U / 65535 and V / 65535, one primitive per material),
// and every object info block that places it a node of its own at the
// block's position sharing that mesh. Hidden models are left out, as in the
// Wavefront export; hidden sub-objects and polygons are written.
//
// Materials: a polygon takes the texture its model's table names at its
// texture index (an index past the table keeps the texture of the polygon
// before it, as the 3D view does). A texture found by name in the archives
// (the 3D view's look-up) becomes a material of that name with the image
// embedded as PNG; a polygon whose texture is missing gets a material
// "R%dG%dB%d" of its own colour.
//
// Keep data, when given: the physical mesh (one primitive per surface type,
// the material named "type=%d" in the type's colour), and the AI lines, the
// pit lane lines and the boundary as line primitives at height 0 in the
// node group "AI Data".
//
// The game's axes (x and y on the ground, z up) become glTF's (y up)
// through the rotation of the root node; lengths stay in the file's units.
//
// Identity for the way back (CGltfIdentity): every vertex carries its id in
// TEXCOORD_1 (and so always a TEXCOORD_0, zeros where there is no U/V),
// nodes and meshes carry extras naming what they stand for, and the scene
// the format version and the digests of the source files. The lines of the
// keep file are written as their distinct positions joined by LINES.
class CGltfExport {
public:
    // A source file as the scene's extras name it: its file name and the
    // digest of its bytes (CGltfIdentity::Digest).
    struct Source {
        std::string name;
        std::string digest;
    };

    struct Summary {
        int meshes = 0;          // meshes of sub-objects
        int placements = 0;      // nodes placing them
        long long triangles = 0; // triangles of all placements
        int images = 0;          // embedded textures
        int materials = 0;
        int physicalTriangles = 0;                // of the keep data
        int lines = 0;                            // line meshes of the keep data
        std::vector<std::string> missingTextures; // names not found, first use order
    };

    // textures and keep may be null. The objects must outlive the export.
    CGltfExport(const CBfp& track, const CTextureArchives* textures, const CBfpKeep* keep);

    // Name of the scene and of its root node (for example the track's name).
    void SetSceneName(const std::string& name) { m_SceneName = name; }
    // The files the track and the keep file were read from, for the import
    // to tell a glTF of another file.
    void SetSources(const Source& track, const Source& keep)
    {
        m_TrackSource = track;
        m_KeepSource = keep;
    }

    // The .glb file's bytes; false with the reason in error.
    bool Serialize(std::vector<std::uint8_t>& out, std::string* error, Summary* summary = nullptr) const;
    // Writes the file through a temporary file that is renamed into place
    // when complete; on failure no file is left and the old one (if any) is
    // untouched.
    bool Write(const std::string& path, std::string* error, Summary* summary = nullptr) const;

    // Name text as JSON needs it: bytes 0x80-0xFF read as Latin-1 and
    // written as UTF-8, control characters as '?'.
    static std::string NameText(const std::string& raw);
    // The name of the group node of the model at position (0-based): what
    // the model holds ("Scenery", "Road", "Objects", "Barriers", "Cones",
    // "Walls", "Trees"), "Unknown" past those. The import names objects
    // by it too ("Cones/CONE0"), as Blender shows them.
    static const char* GroupName(int position);
    // An 8-bit sRGB colour value as the linear factor glTF's base colour is.
    static double LinearFromSrgb(double value);
    // The points of an AI or pit lane line the export writes (up to a point
    // that ends the line), at height 0.
    static std::vector<CGltfIdentity::Point> LinePoints(const CWall& line);
    // The boundary's segments: pairs of points of the first wall, one per
    // wall item whose points are there.
    static std::vector<std::pair<int, int>> BoundarySegments(const CBfpKeep& keep);

private:
    const CBfp& m_Track;
    const CTextureArchives* m_Textures;
    const CBfpKeep* m_Keep;
    std::string m_SceneName = "Track";
    Source m_TrackSource;
    Source m_KeepSource;
};
