/*
 * Builds a new sub-object for a model from one glTF mesh. Each triangle primitive is read and its
 * corners are merged into vertices by turned position and U/V. Each triangle becomes a polygon,
 * and the fields the glTF does not carry are copied from a polygon of the model with the same
 * material. A material is matched first against the texture names of the track's models, and such
 * a texture is added to the edit's table through CGltfModelEdit::Texture. Otherwise it is matched
 * against colour names built from a polygon's first colour. The name is made unique against the
 * edit passed in, so Make must be given the edit the sub-object will join.
 */
#include "CGltfNewObject.h"

#include "CBfp.h"
#include "CFixedPoint.h"
#include "CGltfExport.h"
#include "CGltfModelEdit.h"
#include "CGltfPlan.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfRefusal.h"
#include "CGltfRounding.h"
#include "CM3d.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CText.h"
#include "CVertex.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using Float3 = std::array<float, 3>;
using Float2 = std::array<float, 2>;

// A polygon's colour name, from its first colour's three components: a colour of 255, 128 and 0
// gives "R255G128B0". A material with exactly this name matches the polygon.
std::string ColourName(const CPolygon& p) { return CText::Format("R%dG%dB%d", p.m_Col1[0], p.m_Col1[1], p.m_Col1[2]); }

// A polygon of the model and the vertex at its first corner.
struct Source {
    const CPolygon* polygon = nullptr;
    const CVertex* vertex = nullptr;
};

// The source vertex is the polygon's P1 corner. When At finds no vertex there, it falls back to
// the sub-object's vertex 0, so a source has a vertex whenever its sub-object has any.
Source SourceIn(const CM3dSubObject& sub, int polygon)
{
    Source s;
    s.polygon = sub.m_Polygons.At<CPolygon>(polygon);
    s.vertex = sub.m_Vertices.At<CVertex>(s.polygon->m_P1);
    if (!s.vertex && sub.m_Vertices.GetCount() > 0)
        s.vertex = sub.m_Vertices.At<CVertex>(0);
    return s;
}

// The first polygon of the model for which test holds.
template <class Test> Source FindSource(const CM3d& model, Test test)
{
    // Sub-objects are walked in the model's order and polygons within each, so the result is the
    // earliest match. Callers test the result's polygon for null to learn that nothing matched.
    for (int i = 0; i < model.m_SubObjects.GetCount(); ++i) {
        const CM3dSubObject* sub = model.m_SubObjects.At<CM3dSubObject>(i);
        for (int k = 0; k < sub->m_Polygons.GetCount(); ++k)
            if (test(*sub->m_Polygons.At<CPolygon>(k)))
                return SourceIn(*sub, k);
    }
    // No match: both pointers are null.
    return {};
}

} // namespace

bool CGltfNewObject::TrackTexture(const std::string& material) const
{
    // Stops at the first texture of any of the track's models whose name, as NameText renders it,
    // equals material ignoring case. Models that GetModel does not give are passed over.
    for (int m = 0; m < m_Track.GetModelCount(); ++m)
        if (const CM3d* model = m_Track.GetModel(m))
            for (int t = 0; t < model->GetTextureCount(); ++t)
                if (CText::EqualsNoCase(CGltfExport::NameText(model->GetTextureName(t)), material))
                    return true;
    return false;
}

bool CGltfNewObject::TrackColour(const std::string& material) const
{
    // Scans each polygon of each model until one has material as its colour name, so a miss costs
    // a walk over the whole track.
    for (int m = 0; m < m_Track.GetModelCount(); ++m)
        if (const CM3d* model = m_Track.GetModel(m))
            if (FindSource(*model, [&](const CPolygon& q) { return ColourName(q) == material; }).polygon)
                return true;
    return false;
}

std::string CGltfNewObject::UniqueName(const std::string& name, const CGltfModelEdit& edit)
{
    // Bytes the name field can hold as text: printable ASCII.
    std::string base;
    // Spaces, control bytes and bytes from 127 up become '_': "my wall" gives "my_wall".
    for (char c : name)
        base += c > ' ' && c < 127 ? c : '_';
    // A name with no bytes at all still gets a base to number.
    if (base.empty())
        base = "OBJECT";
    // 11 bytes leave room for the terminating zero in the 12-byte name field Make fills.
    if (base.size() > 11)
        base.resize(11);
    std::string unique = base;
    // Numbers are tried from 1 up until HasSubObjectName finds the name free. This covers both the
    // model's sub-objects and those already added to the edit.
    for (int n = 1; edit.HasSubObjectName(unique); ++n) {
        const std::string number = std::to_string(n);
        // The base is cut so that base plus number stays within 11 bytes. For "ABCDEFGHIJK", n = 1
        // gives "ABCDEFGHIJ1" and n = 10 gives "ABCDEFGHI10".
        unique = base.substr(0, std::min(base.size(), 11 - number.size())) + number;
    }
    return unique;
}

std::unique_ptr<CM3dSubObject> CGltfNewObject::Make(int mesh, const std::string& name, const std::string& label,
                                                    const std::string& modelName, const CM3dSubObject& templateSub,
                                                    CGltfModelEdit& edit, const CGltfTransform& turn) const
{
    // An unturned transform leaves the read positions as they are. A negative determinant marks a
    // reflection, which reverses the corner order further down.
    const bool turned = !turn.Unturned();
    const bool mirrored = turn.Determinant() < 0;
    CM3d& model = edit.Model();
    const std::string unique = UniqueName(name, edit);
    // Zero-filled, and unique has at most 11 bytes, so the field always ends in a zero.
    char field[12] = {0};
    std::memcpy(field, unique.data(), unique.size());
    auto sub = std::make_unique<CM3dSubObject>(&model, templateSub.m_Document, field);
    // The header is copied byte for byte from the template sub-object; only the name and the
    // counts and size words below are the new object's own.
    std::memcpy(sub->m_Header, templateSub.m_Header, sizeof sub->m_Header);

    // The model's very first polygon lends its fields to faces whose material finds no polygon of
    // its own.
    const Source first = FindSource(model, [](const CPolygon&) { return true; });
    const CGltfPrimitiveReader reader(m_M, m_ZUp);
    // Maps a (position, U/V) pair to a vertex index of the new sub-object. It is shared by all
    // primitives of the mesh, so a corner used by two materials becomes one vertex.
    std::map<std::pair<Float3, Float2>, int> made;
    for (const tinygltf::Primitive& p : m_M.meshes[static_cast<std::size_t>(mesh)].primitives) {
        const int mode = CGltfPrimitiveReader::ModeOf(p);
        // Lines and points are passed over without a refusal; other modes that are not triangles
        // are refused.
        if (CGltfPrimitiveReader::LooseEdgesOrPoints(mode))
            continue;
        if (mode != TINYGLTF_MODE_TRIANGLES)
            CGltfRefusal::Refuse(label +
                                 " has faces that are not plain triangles (strips or fans): export it from Blender, "
                                 "which writes triangles");
        const CGltfPrimitiveReader::Primitive prim = reader.Read(p, label, mode);
        // Fewer than three corners make no triangle.
        if (prim.indices.size() < 3)
            continue;
        // The face's texture and the fields of a polygon of the same
        // material: a texture of the track (added to the model's table),
        // else the colour of one of the model's polygons.
        const std::string& material = prim.material;
        Source like;
        int texture = -1;
        // A track texture wins over a colour of the same name. like is then a polygon of this
        // model already using that texture; there may be none when the texture is new to the
        // model.
        if (!material.empty() && TrackTexture(material)) {
            texture = edit.Texture(material);
            if (texture < 0)
                CGltfRefusal::Refuse(label +
                                     CText::Format(": the model %s has no room for the texture \"%s\" in its table, "
                                                   "which holds at most %d names: give the object one of the model's "
                                                   "textures",
                                                   modelName.c_str(), material.c_str(), CGltfModelEdit::kMaxTextures));
            like = FindSource(model, [&](const CPolygon& q) {
                return CText::EqualsNoCase(CGltfExport::NameText(model.GetTextureName(q.m_Texture)), material);
            });
        } else if (!material.empty()) {
            // The colour case needs a polygon of this model itself. When only another model of the
            // track has that colour, the refusal says so.
            like = FindSource(model, [&](const CPolygon& q) { return ColourName(q) == material; });
            if (!like.polygon && TrackColour(material))
                CGltfRefusal::Refuse(label + " has the material \"" + material +
                                     "\", a colour of another model: give it a "
                                     "texture of the track or a colour of " +
                                     modelName);
            if (!like.polygon)
                CGltfRefusal::Refuse(
                    label + " has the material \"" + material +
                    "\", which is not a texture of this track: give it one of the track's materials (those "
                    "the export made)");
        } else {
            CGltfRefusal::Refuse(label +
                                 " has faces without a material: give it one of the track's materials (those the "
                                 "export made)");
        }
        // Reached in the texture case when no polygon of the model uses the texture yet. The first
        // polygon lends its fields, and the texture index is set on each polygon afterwards.
        if (!like.polygon)
            like = first;

        // Maps a glTF vertex number to the sub-object's vertex number, -1 until first met. Each
        // glTF vertex is therefore turned and looked up once, however many triangles use it.
        std::vector<int> index(prim.Count(), -1);
        for (std::size_t k = 0; k < prim.indices.size(); ++k) {
            const std::uint32_t v = prim.indices[k];
            if (index[v] >= 0)
                continue;
            Float3 at = {prim.xyz[v * 3], prim.xyz[v * 3 + 1], prim.xyz[v * 3 + 2]};
            // The turn is applied in doubles and stored as floats. Turned positions are then
            // tested against the range CFixedPoint::Holds accepts.
            if (turned) {
                const std::array<double, 3> seen = turn.Apply({at[0], at[1], at[2]});
                at = {static_cast<float>(seen[0]), static_cast<float>(seen[1]), static_cast<float>(seen[2])};
                if (!CFixedPoint::Holds(at[0]) || !CFixedPoint::Holds(at[1]) || !CFixedPoint::Holds(at[2]))
                    CGltfRefusal::Refuse(label +
                                         CText::Format(" has a vertex at (%g, %g, %g) as the object is turned and "
                                                       "sized, outside the range of the game's coordinates (-32768 "
                                                       "to 32768): make it smaller",
                                                       seen[0], seen[1], seen[2]));
            }
            // Without a UV map every vertex gets U/V (0, 1).
            const Float2 uv = prim.uv.empty() ? Float2{0.f, 1.f} : Float2{prim.uv[v * 2], prim.uv[v * 2 + 1]};
            // The key includes U/V. Two glTF vertices at one spot with different U/Vs, such as
            // along a texture seam, stay separate vertices.
            auto it = made.find({at, uv});
            if (it == made.end()) {
                auto vertex = std::make_unique<CVertex>();
                // The vertex fields the glTF does not carry come from the like polygon's vertex.
                if (like.vertex) {
                    vertex->m_UnksA = like.vertex->m_UnksA;
                    vertex->m_UnksB = like.vertex->m_UnksB;
                    std::memcpy(vertex->m_Unks, like.vertex->m_Unks, sizeof vertex->m_Unks);
                }
                vertex->m_X = at[0];
                vertex->m_Y = at[1];
                vertex->m_Z = at[2];
                vertex->m_U = CGltfRounding::TextureValue(0, uv[0], label);
                vertex->m_V = CGltfRounding::TextureValue(0, uv[1], label);
                // Tested before adding. Corners are stored as 16-bit values and the count is cast
                // to 16 bits at the end, so 65535 vertices are the most.
                if (sub->m_Vertices.GetCount() >= 65535)
                    CGltfRefusal::Refuse(label + " has more than 65535 vertices; a sub-object holds at most 65535");
                // The new vertex's index is the count before the Add that follows.
                it = made.emplace(std::make_pair(at, uv), sub->m_Vertices.GetCount()).first;
                sub->m_Vertices.Add(vertex.release());
            }
            index[v] = it->second;
        }
        // t + 2 < size drops a trailing incomplete triangle. With a mirroring turn, indices 4, 5,
        // 6 give the corners 4, 6, 5.
        for (std::size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
            // A mirroring turn turns the faces over: their corners go the
            // other way round.
            const int a = index[prim.indices[t]], b = index[prim.indices[t + (mirrored ? 2 : 1)]],
                      c = index[prim.indices[t + (mirrored ? 1 : 2)]];
            // A triangle whose corners merged into one vertex (same position and U/V) has no area
            // and is dropped.
            if (a == b || b == c || a == c)
                continue;
            auto polygon = std::make_unique<CPolygon>();
            if (like.polygon) {
                std::memcpy(polygon->m_Col1, like.polygon->m_Col1, sizeof polygon->m_Col1);
                std::memcpy(polygon->m_Col2, like.polygon->m_Col2, sizeof polygon->m_Col2);
                std::memcpy(polygon->m_Col3, like.polygon->m_Col3, sizeof polygon->m_Col3);
                polygon->m_Unk5 = like.polygon->m_Unk5;
                polygon->m_Lead = like.polygon->m_Lead;
                polygon->m_Texture = like.polygon->m_Texture;
                polygon->m_SurfaceType = like.polygon->m_SurfaceType;
            }
            // A track texture's index replaces whatever texture the like polygon had.
            if (texture >= 0)
                polygon->m_Texture = static_cast<decltype(polygon->m_Texture)>(texture);
            polygon->m_P1 = static_cast<std::uint16_t>(a);
            polygon->m_P2 = static_cast<std::uint16_t>(b);
            polygon->m_P3 = static_cast<std::uint16_t>(c);
            if (sub->m_Polygons.GetCount() >= 65535)
                CGltfRefusal::Refuse(label + " has more than 65535 faces; a sub-object holds at most 65535");
            sub->m_Polygons.Add(polygon.release());
        }
    }
    // Also reached when every primitive was skipped or every triangle was dropped as degenerate.
    if (sub->m_Polygons.GetCount() == 0)
        CGltfRefusal::Refuse(label + " has no faces: a new object of the track needs at least one triangle");
    sub->m_VertexCount = static_cast<std::uint16_t>(sub->m_Vertices.GetCount());
    sub->m_PolygonCount = static_cast<std::uint16_t>(sub->m_Polygons.GetCount());
    // The size words hold the body's size where the template's did; else
    // they are the template's.
    const std::uint32_t size = CGltfPlan::BodySize(*sub);
    const bool follows = (static_cast<std::uint32_t>(templateSub.m_Size) |
                          static_cast<std::uint32_t>(templateSub.m_SizeHi) << 16) == CGltfPlan::BodySize(templateSub);
    sub->m_Size = follows ? static_cast<std::uint16_t>(size & 0xFFFF) : templateSub.m_Size;
    sub->m_SizeHi = follows ? static_cast<std::uint16_t>(size >> 16) : templateSub.m_SizeHi;
    return sub;
}
