#include "CGltfImport.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileIO.h"
#include "CFixedPoint.h"
#include "CGltfExport.h"
#include "CGltfIdentity.h"
#include "CM3d.h"
#include "CM3dInfo.h"
#include "CM3dSubObject.h"
#include "CPolygon.h"
#include "CText.h"
#include "CVertex.h"
#include "CWall.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// A refusal: nothing is changed, and the message says why and what to do.
struct Refusal {
    std::string message;
};

[[noreturn]] void Refuse(const std::string& message) { throw Refusal{message}; }

const char* kExtrasHint = "export it from Blender with Include > Custom Properties on (export_extras=True)";

using Float3 = std::array<float, 3>;
using Float2 = std::array<float, 2>;

// The float32 the export writes for a stored coordinate.
float Exported(double v) { return static_cast<float>(v); }
float ExportedTexture(int v) { return static_cast<float>(v / 65535.0); }

// A stored coordinate after the import: the stored value when the float
// read is the one the export wrote for it or converts back to the stored
// integer, else the value read (which the writer rounds to the nearest
// 1/65535).
double Coordinate(double stored, float read)
{
    if (read == Exported(stored) || CFixedPoint::FromDouble(read) == CFixedPoint::FromDouble(stored))
        return stored;
    return static_cast<double>(read);
}

// ----- identity in extras -----

const tinygltf::Value* Identity(const tinygltf::Value& extras)
{
    if (!extras.IsObject() || !extras.Has(CGltfIdentity::kExtrasKey))
        return nullptr;
    const tinygltf::Value& v = extras.Get(CGltfIdentity::kExtrasKey);
    return v.IsObject() ? &v : nullptr;
}

bool IntField(const tinygltf::Value* identity, const char* key, int& out)
{
    if (!identity || !identity->Has(key))
        return false;
    const tinygltf::Value& v = identity->Get(key);
    if (!v.IsNumber())
        return false;
    const double d = v.GetNumberAsDouble();
    if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d))
        return false;
    out = static_cast<int>(d);
    return true;
}

std::string TextField(const tinygltf::Value* identity, const char* key)
{
    if (!identity || !identity->Has(key))
        return {};
    const tinygltf::Value& v = identity->Get(key);
    return v.IsString() ? v.Get<std::string>() : std::string();
}

// ----- accessors, read within their buffers whatever the file says -----

class CData {
public:
    explicit CData(const tinygltf::Model& m) : m_M(m) {}

    std::vector<float> Floats(int index, int components, const std::string& what) const
    {
        const tinygltf::Accessor& a = AccessorAt(index, what);
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.normalized)
            Refuse(what + " holds quantized data (not 32-bit floats), which the import cannot read: export from "
                          "Blender without quantization");
        const int want = components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
        if (a.type != want)
            Refuse(what + " has the wrong type of values");
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        Locate(a, static_cast<std::size_t>(components) * 4, what, base, stride);
        std::vector<float> out(a.count * static_cast<std::size_t>(components));
        for (std::size_t i = 0; i < a.count; ++i)
            std::memcpy(&out[i * static_cast<std::size_t>(components)], base + i * stride,
                        static_cast<std::size_t>(components) * 4);
        return out;
    }

    std::vector<std::uint32_t> Indices(int index, const std::string& what) const
    {
        const tinygltf::Accessor& a = AccessorAt(index, what);
        if (a.type != TINYGLTF_TYPE_SCALAR)
            Refuse(what + " has indices of the wrong type");
        std::size_t size = 0;
        switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            size = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            size = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            size = 4;
            break;
        default:
            Refuse(what + " has indices of the wrong type");
        }
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        Locate(a, size, what, base, stride);
        std::vector<std::uint32_t> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* p = base + i * stride;
            out[i] = size == 1   ? p[0]
                     : size == 2 ? static_cast<std::uint32_t>(p[0] | p[1] << 8)
                                 : [&] {
                                       std::uint32_t v;
                                       std::memcpy(&v, p, 4);
                                       return v;
                                   }();
        }
        return out;
    }

    std::size_t Count(int index, const std::string& what) const { return AccessorAt(index, what).count; }

private:
    const tinygltf::Accessor& AccessorAt(int index, const std::string& what) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_M.accessors.size())
            Refuse(what + " points to data that is not in the file");
        const tinygltf::Accessor& a = m_M.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse)
            Refuse(what + " holds sparse data, which the import cannot read: export from Blender without "
                          "shape keys and without sparse accessors");
        return a;
    }

    void Locate(const tinygltf::Accessor& a, std::size_t element, const std::string& what, const std::uint8_t*& base,
                std::size_t& stride) const
    {
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_M.bufferViews.size())
            Refuse(what + " points to data that is not in the file");
        const tinygltf::BufferView& v = m_M.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_M.buffers.size())
            Refuse(what + " points to data that is not in the file");
        const std::vector<unsigned char>& data = m_M.buffers[static_cast<std::size_t>(v.buffer)].data;
        stride = v.byteStride ? v.byteStride : element;
        if (stride < element || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
            a.byteOffset > v.byteLength)
            Refuse(what + " lies outside the file's data (a broken or cut file)");
        const std::size_t room = v.byteLength - a.byteOffset;
        if (a.count > 0 && (room < element || (a.count - 1) > (room - element) / stride))
            Refuse(what + " lies outside the file's data (a broken or cut file)");
        base = data.data() + v.byteOffset + a.byteOffset;
    }

    const tinygltf::Model& m_M;
};

// One primitive read: its vertices and its triangles (or segments).
struct Primitive {
    std::vector<float> xyz;
    std::vector<float> uv;  // empty when the primitive has none
    std::vector<float> ids; // TEXCOORD_1; empty when none
    std::vector<std::uint32_t> indices;
    std::string material;
    std::size_t Count() const { return xyz.size() / 3; }
};

Primitive ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& what, int mode)
{
    const CData data(m);
    Primitive out;
    auto attribute = [&p](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int position = attribute("POSITION");
    if (position < 0)
        Refuse(what + " has no positions");
    out.xyz = data.Floats(position, 3, what);
    const std::size_t n = out.Count();
    if (attribute("TEXCOORD_0") >= 0)
        out.uv = data.Floats(attribute("TEXCOORD_0"), 2, what);
    if (attribute("TEXCOORD_1") >= 0)
        out.ids = data.Floats(attribute("TEXCOORD_1"), 2, what);
    if ((!out.uv.empty() && out.uv.size() != n * 2) || (!out.ids.empty() && out.ids.size() != n * 2))
        Refuse(what + ": its attributes differ in count (a broken file)");
    if (p.indices >= 0) {
        out.indices = data.Indices(p.indices, what);
    } else {
        out.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.indices[i] = static_cast<std::uint32_t>(i);
    }
    for (std::uint32_t i : out.indices)
        if (i >= n)
            Refuse(what + ": an index points past its vertices (a broken file)");
    const std::size_t per = mode == TINYGLTF_MODE_TRIANGLES ? 3 : 2;
    if (out.indices.size() % per != 0)
        Refuse(what + ": its index count does not make whole " + (per == 3 ? "triangles" : "segments"));
    if (p.material >= 0 && static_cast<std::size_t>(p.material) < m.materials.size())
        out.material = CGltfIdentity::WithoutBlenderSuffix(m.materials[static_cast<std::size_t>(p.material)].name);
    return out;
}

int ModeOf(const tinygltf::Primitive& p) { return p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode; }

bool LooseEdgesOrPoints(int mode)
{
    return mode == TINYGLTF_MODE_POINTS || mode == TINYGLTF_MODE_LINE || mode == TINYGLTF_MODE_LINE_LOOP ||
           mode == TINYGLTF_MODE_LINE_STRIP;
}

void CopyVertex(const CVertex& from, CVertex& to)
{
    to.m_UnksA = from.m_UnksA;
    to.m_UnksB = from.m_UnksB;
    std::memcpy(to.m_Unks, from.m_Unks, sizeof to.m_Unks);
    to.m_U = from.m_U;
    to.m_V = from.m_V;
    to.m_X = from.m_X;
    to.m_Y = from.m_Y;
    to.m_Z = from.m_Z;
}

void CopyPolygon(const CPolygon& from, CPolygon& to)
{
    to.m_P1 = from.m_P1;
    to.m_P2 = from.m_P2;
    to.m_P3 = from.m_P3;
    std::memcpy(to.m_Col1, from.m_Col1, sizeof to.m_Col1);
    std::memcpy(to.m_Col2, from.m_Col2, sizeof to.m_Col2);
    std::memcpy(to.m_Col3, from.m_Col3, sizeof to.m_Col3);
    to.m_Unk5 = from.m_Unk5;
    to.m_Lead = from.m_Lead;
    to.m_Texture = from.m_Texture;
    to.m_SurfaceType = from.m_SurfaceType;
}

// U or V read back as the file stores it (0 to 65535).
int TextureValue(int stored, float read, const std::string& object)
{
    if (read == ExportedTexture(stored))
        return stored;
    const double scaled = std::round(static_cast<double>(read) * 65535.0);
    if (!(scaled >= 0.0 && scaled <= 65535.0))
        Refuse(object + ": a U/V of " + CText::Format("%g", static_cast<double>(read)) +
               " lies outside 0 to 1, which the game cannot store: keep U/Vs inside the texture");
    return static_cast<int>(scaled);
}

// Whether a node is placed where it was written: no translation, rotation
// or scale (or the given rotation).
bool Plain(const tinygltf::Node& n, const std::array<double, 4>& rotation = {0, 0, 0, 1})
{
    const double eps = 1e-5;
    if (n.matrix.size() == 16) {
        const double id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            if (std::fabs(n.matrix[static_cast<std::size_t>(i)] - id[i]) > eps)
                return false;
    }
    for (double t : n.translation)
        if (std::fabs(t) > 1e-3)
            return false;
    if (std::any_of(n.scale.begin(), n.scale.end(), [eps](double s) { return std::fabs(s - 1.0) > eps; }))
        return false;
    if (n.rotation.size() == 4) {
        double same = 0, opposite = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            same = std::max(same, std::fabs(n.rotation[i] - rotation[i]));
            opposite = std::max(opposite, std::fabs(n.rotation[i] + rotation[i]));
        }
        return std::min(same, opposite) <= eps;
    }
    return rotation[3] == 1.0;
}

} // namespace

// ----- the changes Read works out -----

struct CGltfImport::Plan {
    // New values, and the values before (taken when the plan is made).
    struct VertexSet {
        CVertex* vertex;
        double x, y, z;
        int u, v;
        double bx = 0, by = 0, bz = 0;
        int bu = 0, bv = 0;
    };
    struct SubChange {
        CM3dSubObject* sub;
        std::vector<int> removed; // polygon positions, ascending
        // Held here while not in the sub-object's lists.
        std::vector<std::unique_ptr<CPolygon>> addedPolygons;
        std::vector<std::unique_ptr<CVertex>> addedVertices;
        std::vector<std::unique_ptr<CPolygon>> removedPolygons;
        std::size_t polygonsAdded = 0, verticesAdded = 0;
        std::uint16_t vertexCount = 0, polygonCount = 0; // before
    };
    struct BlockSet {
        CM3dInfo* block;
        int x, y, z;
        int bx = 0, by = 0, bz = 0;
    };
    struct PointSet {
        CVertex* point;
        double x, y, z;
        bool raw; // boundary points keep their raw values too
        double bx = 0, by = 0, bz = 0;
        std::int32_t bu = 0, bv = 0;
    };
    std::vector<VertexSet> vertices;
    std::vector<SubChange> subs;
    std::vector<BlockSet> blocks;
    std::vector<PointSet> points;
    bool applied = false;

    void TakeBefore()
    {
        for (VertexSet& s : vertices) {
            s.bx = s.vertex->m_X;
            s.by = s.vertex->m_Y;
            s.bz = s.vertex->m_Z;
            s.bu = s.vertex->m_U;
            s.bv = s.vertex->m_V;
        }
        for (SubChange& c : subs) {
            c.vertexCount = c.sub->m_VertexCount;
            c.polygonCount = c.sub->m_PolygonCount;
            c.polygonsAdded = c.addedPolygons.size();
            c.verticesAdded = c.addedVertices.size();
        }
        for (BlockSet& b : blocks) {
            b.bx = b.block->GetX();
            b.by = b.block->GetY();
            b.bz = b.block->GetZ();
        }
        for (PointSet& p : points) {
            p.bx = p.point->m_X;
            p.by = p.point->m_Y;
            p.bz = p.point->m_Z;
            p.bu = p.point->m_U;
            p.bv = p.point->m_V;
        }
    }
};

namespace {

// A sub-object of the track and what the glTF says of it.
struct SubInfo {
    int model = 0, index = 0, key = 0;
    CM3dSubObject* sub = nullptr;
    std::string label; // "Role/name"
    int mesh = -1;     // glTF mesh claiming it
};

// The placements the export writes: (model, block, sub-object).
struct Placement {
    int model, block, sub;
    bool seen = false;
};

// Texture and colour names of a sub-object's polygons, as the export
// names their materials (without the texture archives: both names).
std::vector<std::pair<std::string, std::string>> MaterialNames(const CM3dSubObject& sub)
{
    std::vector<std::pair<std::string, std::string>> names;
    const CM3d* model = sub.m_Model;
    const int textureCount = model ? model->GetTextureCount() : 0;
    std::string current;
    for (int i = 0; i < sub.m_Polygons.GetCount(); ++i) {
        const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
        if (p->m_Texture < textureCount)
            current = model->GetTextureName(p->m_Texture);
        names.emplace_back(CGltfExport::NameText(current),
                           CText::Format("R%dG%dB%d", p->m_Col1[0], p->m_Col1[1], p->m_Col1[2]));
    }
    return names;
}

class CMapper {
public:
    CMapper(const tinygltf::Model& m, CBfp& track, CBfpKeep* keep, CGltfImport::Plan& plan,
            CGltfImport::Summary& summary)
        : m_M(m), m_Track(track), m_Keep(keep), m_Plan(plan), m_S(summary)
    {
    }

    void Run(const tinygltf::Scene& scene)
    {
        Index();
        // The nodes of the scene (a node outside it was deleted).
        std::vector<char> seen(m_M.nodes.size(), 0);
        std::vector<int> open(scene.nodes.begin(), scene.nodes.end());
        while (!open.empty()) {
            const int node = open.back();
            open.pop_back();
            if (node < 0 || static_cast<std::size_t>(node) >= m_M.nodes.size() || seen[static_cast<std::size_t>(node)])
                continue;
            seen[static_cast<std::size_t>(node)] = 1;
            Node(node);
            const std::vector<int>& children = m_M.nodes[static_cast<std::size_t>(node)].children;
            open.insert(open.end(), children.rbegin(), children.rend());
        }
        FallBackByName();
        for (SubInfo& info : m_Subs)
            if (info.mesh >= 0)
                SubObject(info);
        for (const Placement& p : m_Placements)
            if (!p.seen)
                m_S.objectsMissing.push_back(m_Subs[static_cast<std::size_t>(SubOf(p.model, p.sub))].label);
        Keep();
    }

private:
    void Index()
    {
        int ordinal = 0;
        for (int i = 0; i < m_Track.GetModelCount(); ++i) {
            CM3d* model = m_Track.GetModel(i);
            m_FirstSub.push_back(static_cast<int>(m_Subs.size()));
            for (int s = 0; model && s < model->m_SubObjects.GetCount(); ++s) {
                SubInfo info;
                info.model = i;
                info.index = s;
                info.key = CGltfIdentity::SubObjectKey(ordinal++);
                info.sub = model->m_SubObjects.At<CM3dSubObject>(s);
                info.label = std::string(CBfp::RoleName(i)) + "/" + CGltfExport::NameText(info.sub->GetName());
                m_Subs.push_back(info);
            }
            if (!model || !model->m_Visible)
                continue;
            std::unordered_map<const CM3dSubObject*, int> position;
            for (int s = 0; s < model->m_SubObjects.GetCount(); ++s)
                position.emplace(model->m_SubObjects.At<CM3dSubObject>(s), s);
            for (int k = 0; k < model->m_Blocks.GetCount(); ++k)
                for (const CM3dSubObject* sub : model->m_Blocks.At<CM3dInfo>(k)->GetPlacedSubObjects()) {
                    auto at = position.find(sub);
                    const int s = at == position.end() ? -1 : at->second;
                    if (s >= 0 && std::min<int>(sub->m_Vertices.GetCount(), sub->m_VertexCount) > 0 &&
                        m_PlacementAt.emplace(std::array<int, 3>{i, k, s}, m_Placements.size()).second)
                        m_Placements.push_back(Placement{i, k, s});
                }
        }
    }

    int SubOf(int model, int sub) const { return m_FirstSub[static_cast<std::size_t>(model)] + sub; }

    std::string NodeName(const tinygltf::Node& n) const { return "\"" + n.name + "\""; }

    void Node(int index)
    {
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(index)];
        const tinygltf::Value* id = Identity(n.extras);
        if (!id) {
            if (n.mesh >= 0)
                m_Unnamed.push_back(index);
            return;
        }
        ++m_Identified;
        const std::string group = TextField(id, "group");
        if (!group.empty()) {
            const bool ok =
                group == "root" ? Plain(n, {-0.70710678118654752440, 0, 0, 0.70710678118654752440}) : Plain(n);
            if (!ok)
                Refuse("the group " + NodeName(n) +
                       " was moved, turned or scaled in Blender: move the objects in it instead, the groups "
                       "stay where the export put them");
            return;
        }
        const std::string keep = TextField(id, "keep");
        if (!keep.empty()) {
            if (!Plain(n))
                Refuse(NodeName(n) + " of the keep file was moved, turned or scaled as a whole: move its points "
                                     "in Edit Mode instead");
            int line = -1;
            if (keep == "line" &&
                (!IntField(id, "line", line) || line < CBfpKeep::kLeftWall || line > CBfpKeep::kPitRightWall))
                Refuse("the ids of " + NodeName(n) + " point nowhere in the keep file");
            if (keep != "line" && keep != "physical" && keep != "boundary")
                Refuse("the ids of " + NodeName(n) + " point nowhere in the keep file");
            ClaimKeep(keep == "line" ? line : keep == "physical" ? -1 : -2, index);
            return;
        }
        int model = -1, block = -1, sub = -1, key = -1;
        if (!IntField(id, "model", model) || !IntField(id, "block", block) || !IntField(id, "sub", sub) ||
            !IntField(id, "key", key) || model < 0 || model >= m_Track.GetModelCount() || !m_Track.GetModel(model) ||
            block < 0 || block >= m_Track.GetModel(model)->m_Blocks.GetCount() || sub < 0 ||
            sub >= m_Track.GetModel(model)->m_SubObjects.GetCount() ||
            m_Subs[static_cast<std::size_t>(SubOf(model, sub))].key != key)
            Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
        Place(index, model, block, sub);
    }

    void Place(int node, int model, int block, int sub)
    {
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
        SubInfo& info = m_Subs[static_cast<std::size_t>(SubOf(model, sub))];
        auto found = m_PlacementAt.find({model, block, sub});
        Placement* placement = found == m_PlacementAt.end() ? nullptr : &m_Placements[found->second];
        if (!placement)
            Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
        if (placement->seen)
            Refuse(info.label + " is in the glTF twice (duplicated in Blender?): delete the copy");
        placement->seen = true;
        // The block's new position: the node's translation to the nearest
        // whole unit; rotation and scale have no place in the game.
        bool turned = false;
        std::array<double, 3> t = {0, 0, 0};
        if (n.matrix.size() == 16) {
            const double id[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            for (int i = 0; i < 12; ++i)
                turned |= std::fabs(n.matrix[static_cast<std::size_t>(i)] - id[i]) > 1e-5;
            t = {n.matrix[12], n.matrix[13], n.matrix[14]};
        } else {
            if (n.translation.size() == 3)
                t = {n.translation[0], n.translation[1], n.translation[2]};
            tinygltf::Node bare;
            bare.rotation = n.rotation;
            bare.scale = n.scale;
            turned = !Plain(bare);
        }
        if (turned)
            Refuse(info.label + " was rotated or scaled in Blender; the game places models by position only: "
                                "undo the rotation and scale, or apply them to the mesh (Ctrl+A) first");
        CM3dInfo* b = m_Track.GetModel(model)->m_Blocks.At<CM3dInfo>(block);
        int xyz[3];
        for (int k = 0; k < 3; ++k) {
            const double r = std::round(t[static_cast<std::size_t>(k)]);
            if (!(r >= -32768.0 && r <= 32767.0))
                Refuse(info.label + CText::Format(" was moved to (%g, %g, %g), outside the range of its position "
                                                  "(-32768 to 32767)",
                                                  t[0], t[1], t[2]));
            xyz[k] = static_cast<int>(r);
        }
        auto it = m_BlockMoves.find(b);
        if (it != m_BlockMoves.end()) {
            if (it->second != std::array<int, 3>{xyz[0], xyz[1], xyz[2]})
                Refuse(info.label + " and the objects placed with it were moved apart; they share one position in "
                                    "the game: move them together");
        } else {
            m_BlockMoves[b] = {xyz[0], xyz[1], xyz[2]};
            if (xyz[0] != b->GetX() || xyz[1] != b->GetY() || xyz[2] != b->GetZ()) {
                m_Plan.blocks.push_back({b, xyz[0], xyz[1], xyz[2]});
                m_S.objectsMoved.push_back(info.label);
            }
        }
        if (n.mesh >= 0) {
            if (static_cast<std::size_t>(n.mesh) >= m_M.meshes.size())
                Refuse("the ids of " + NodeName(n) + " point nowhere in this track");
            if (info.mesh >= 0 && info.mesh != n.mesh)
                Refuse(info.label + " is in the glTF twice with different meshes (made single user in Blender?): "
                                    "keep one");
            info.mesh = n.mesh;
        }
    }

    void ClaimKeep(int piece, int node)
    {
        if (!m_KeepNodes.emplace(piece, node).second)
            Refuse("\"" + m_M.nodes[static_cast<std::size_t>(node)].name +
                   "\" is in the glTF twice (duplicated in Blender?): delete the copy");
    }

    // Objects whose extras were lost: by name without Blender's ".001",
    // when exactly one placement not yet found has that name.
    void FallBackByName()
    {
        for (int node : m_Unnamed) {
            const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(node)];
            const std::string name = CGltfIdentity::WithoutBlenderSuffix(n.name);
            const Placement* found = nullptr;
            int matches = 0;
            for (const Placement& p : m_Placements) {
                const SubInfo& info = m_Subs[static_cast<std::size_t>(SubOf(p.model, p.sub))];
                if (!p.seen && CGltfExport::NameText(info.sub->GetName()) == name) {
                    found = &p;
                    ++matches;
                }
            }
            if (matches == 1) {
                Place(node, found->model, found->block, found->sub);
                continue;
            }
            m_S.notImported.push_back("object \"" + n.name + "\" (" +
                                      (matches ? "its name fits several objects" : "not an object of this track") +
                                      ")");
        }
        if (m_Identified == 0)
            Refuse("the glTF has no ids of this program's export on its objects: " + std::string(kExtrasHint));
    }

    // ----- sub-objects -----

    struct Corner {
        std::size_t prim;
        std::uint32_t vertex;
    };

    void SubObject(SubInfo& info)
    {
        CM3dSubObject& sub = *info.sub;
        const tinygltf::Mesh& mesh = m_M.meshes[static_cast<std::size_t>(info.mesh)];
        if (const tinygltf::Value* id = Identity(mesh.extras)) {
            int key = -1;
            if (IntField(id, "key", key) && key != info.key)
                Refuse("the mesh of " + info.label + " carries the ids of another object");
        }
        std::vector<Primitive> prims;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            const int mode = ModeOf(p);
            if (LooseEdgesOrPoints(mode)) {
                // Edges left by a deleted face, or loose points: nothing the
                // game's models hold.
                if (mode != TINYGLTF_MODE_POINTS)
                    m_S.notImported.push_back("loose edges of " + info.label);
                continue;
            }
            if (mode != TINYGLTF_MODE_TRIANGLES)
                Refuse(info.label + " has faces that are not plain triangles (strips or fans): export it from "
                                    "Blender, which writes triangles");
            prims.push_back(ReadPrimitive(m_M, p, info.label, mode));
            if (prims.back().ids.empty())
                Refuse(info.label +
                       " has no vertex ids (TEXCOORD_1): export from Blender with Include > Custom Properties and "
                       "Mesh > UVs on, and keep both UV maps of the object");
        }
        const int stored = sub.m_Vertices.GetCount();
        const int exported = std::min<int>(stored, sub.m_VertexCount);

        // Copies of each vertex by id; corners without an id of this object.
        std::vector<std::pair<int, Corner>> byId; // sorted by id below
        std::vector<Corner> fresh;
        for (std::size_t pi = 0; pi < prims.size(); ++pi) {
            const Primitive& p = prims[pi];
            std::vector<char> used(p.Count(), 0);
            for (std::uint32_t i : p.indices)
                used[i] = 1;
            for (std::uint32_t v = 0; v < p.Count(); ++v) {
                if (!used[v])
                    continue;
                const float a = p.ids[v * 2], b = p.ids[v * 2 + 1];
                const bool whole = a == std::floor(a) && b == std::floor(b);
                if (whole && b == static_cast<float>(info.key) && a >= 0 && a < static_cast<float>(exported)) {
                    byId.push_back({static_cast<int>(a), Corner{pi, v}});
                } else if (whole && b >= 2 && a >= 0) {
                    Refuse(info.label + CText::Format(" has a vertex with the id (%g, %g), which points nowhere in "
                                                      "it (vertices of another object joined to it?)",
                                                      static_cast<double>(a), static_cast<double>(b)));
                } else {
                    fresh.push_back({pi, v});
                }
            }
        }

        auto position = [&prims](const Corner& c) {
            const float* p = &prims[c.prim].xyz[c.vertex * 3];
            return Float3{p[0], p[1], p[2]};
        };
        auto texture = [&prims](const Corner& c) {
            const Primitive& p = prims[c.prim];
            return p.uv.empty() ? Float2{0.f, 1.f} : Float2{p.uv[c.vertex * 2], p.uv[c.vertex * 2 + 1]};
        };

        std::vector<std::vector<int>> gameIndex(prims.size());
        for (std::size_t pi = 0; pi < prims.size(); ++pi)
            gameIndex[pi].assign(prims[pi].Count(), -1);
        CGltfImport::Plan::SubChange change;
        change.sub = &sub;
        int next = stored;
        bool changed = false;
        auto addVertex = [&](const CVertex* source, const Float3& at, const Float2& uv) {
            auto v = std::make_unique<CVertex>();
            if (source)
                CopyVertex(*source, *v);
            v->m_X = at[0];
            v->m_Y = at[1];
            v->m_Z = at[2];
            v->m_U = TextureValue(source ? source->m_U : 0, uv[0], info.label);
            v->m_V = TextureValue(source ? source->m_V : 0, uv[1], info.label);
            change.addedVertices.push_back(std::move(v));
            ++m_S.verticesAdded;
            changed = true;
            return next++;
        };

        std::stable_sort(byId.begin(), byId.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Corner> copies;
        for (std::size_t from = 0; from < byId.size();) {
            const int index = byId[from].first;
            copies.clear();
            for (; from < byId.size() && byId[from].first == index; ++from)
                copies.push_back(byId[from].second);
            CVertex* v = sub.m_Vertices.At<CVertex>(index);
            const Float3 was = {Exported(v->m_X), Exported(v->m_Y), Exported(v->m_Z)};
            // The copies at one position; the one at the stored position
            // (else the first) is the vertex, the others are new ones (an
            // extrusion copies the id).
            std::vector<Float3> places;
            for (const Corner& c : copies)
                if (std::find(places.begin(), places.end(), position(c)) == places.end())
                    places.push_back(position(c));
            Float3 home = places.front();
            if (std::find(places.begin(), places.end(), was) != places.end())
                home = was;
            std::map<Float3, int> others;
            int u = v->m_U, w = v->m_V;
            for (const Corner& c : copies) {
                const Float3 at = position(c);
                if (at == home) {
                    gameIndex[c.prim][c.vertex] = index;
                    const Float2 uv = texture(c);
                    if (u == v->m_U && w == v->m_V) {
                        u = TextureValue(v->m_U, uv[0], info.label);
                        w = TextureValue(v->m_V, uv[1], info.label);
                    }
                    continue;
                }
                auto it = others.find(at);
                if (it == others.end())
                    it = others.emplace(at, addVertex(v, at, texture(c))).first;
                gameIndex[c.prim][c.vertex] = it->second;
            }
            const double x = Coordinate(v->m_X, home[0]), y = Coordinate(v->m_Y, home[1]),
                         z = Coordinate(v->m_Z, home[2]);
            const bool moved = x != v->m_X || y != v->m_Y || z != v->m_Z;
            const bool textured = u != v->m_U || w != v->m_V;
            if (moved || textured) {
                m_Plan.vertices.push_back({v, x, y, z, u, w});
                m_S.verticesMoved += moved;
                m_S.uvsChanged += textured;
                changed = true;
            }
        }
        // New vertices: one per position and U/V.
        std::map<std::pair<Float3, Float2>, int> made;
        const CVertex* model = stored > 0 ? sub.m_Vertices.At<CVertex>(0) : nullptr;
        for (const Corner& c : fresh) {
            const auto key = std::make_pair(position(c), texture(c));
            auto it = made.find(key);
            if (it == made.end()) {
                CVertex base;
                if (model)
                    CopyVertex(*model, base);
                base.m_U = base.m_V = 0;
                it = made.emplace(key, addVertex(&base, key.first, key.second)).first;
            }
            gameIndex[c.prim][c.vertex] = it->second;
        }
        if (next > 65535)
            Refuse(info.label + CText::Format(" would have %d vertices; a sub-object holds at most 65535", next));

        changed |= Faces(info, prims, gameIndex, change);
        if (changed)
            m_S.objectsChanged.push_back(info.label);
        if (!change.removed.empty() || !change.addedPolygons.empty() || !change.addedVertices.empty())
            m_Plan.subs.push_back(std::move(change));
    }

    using Key3 = std::array<int, 3>;
    static Key3 Sorted(int a, int b, int c)
    {
        Key3 k = {a, b, c};
        std::sort(k.begin(), k.end());
        return k;
    }
    // The corners (each below 65536) as one number.
    static std::uint64_t Pack(const Key3& k)
    {
        return static_cast<std::uint64_t>(k[0]) << 32 | static_cast<std::uint64_t>(k[1]) << 16 |
               static_cast<std::uint64_t>(k[2]);
    }

    // Faces kept, removed and added. A polygon Blender cannot carry (a
    // corner outside the vertices, two corners at one position, or the same
    // corners as another polygon) is kept whatever the glTF says.
    bool Faces(const SubInfo& info, const std::vector<Primitive>& prims, const std::vector<std::vector<int>>& gameIndex,
               CGltfImport::Plan::SubChange& change)
    {
        const CM3dSubObject& sub = *info.sub;
        const int stored = sub.m_Vertices.GetCount();
        const int exported = std::min<int>(stored, sub.m_VertexCount);
        std::unordered_map<std::uint64_t, int> count;
        struct Triangle {
            int a, b, c;
            std::size_t prim;
        };
        std::vector<Triangle> triangles;
        for (std::size_t pi = 0; pi < prims.size(); ++pi) {
            const std::vector<std::uint32_t>& ix = prims[pi].indices;
            for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
                const int a = gameIndex[pi][ix[t]], b = gameIndex[pi][ix[t + 1]], c = gameIndex[pi][ix[t + 2]];
                if (a == b || b == c || a == c)
                    continue;
                ++count[Pack(Sorted(a, b, c))];
                triangles.push_back({a, b, c, pi});
            }
        }
        std::unordered_map<std::uint64_t, int> polygonsWith;
        const int np = sub.m_Polygons.GetCount();
        polygonsWith.reserve(static_cast<std::size_t>(np));
        for (int i = 0; i < np; ++i) {
            const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
            ++polygonsWith[Pack(Sorted(p->m_P1, p->m_P2, p->m_P3))];
        }
        auto at = [&sub](int i) {
            const CVertex* v = sub.m_Vertices.At<CVertex>(i);
            return Float3{Exported(v->m_X), Exported(v->m_Y), Exported(v->m_Z)};
        };
        for (int i = 0; i < np; ++i) {
            const CPolygon* p = sub.m_Polygons.At<CPolygon>(i);
            const Key3 key = Sorted(p->m_P1, p->m_P2, p->m_P3);
            auto it = count.find(Pack(key));
            const bool there = it != count.end() && it->second > 0;
            if (there)
                --it->second;
            const bool carried = key[2] < exported && key[0] != key[1] && key[1] != key[2] &&
                                 at(key[0]) != at(key[1]) && at(key[1]) != at(key[2]) && at(key[0]) != at(key[2]) &&
                                 polygonsWith[Pack(key)] == 1;
            if (!there && carried)
                change.removed.push_back(i);
        }
        std::vector<std::pair<std::string, std::string>> names;
        for (const Triangle& t : triangles) {
            auto it = count.find(Pack(Sorted(t.a, t.b, t.c)));
            if (it->second <= 0)
                continue;
            --it->second;
            if (names.empty())
                names = MaterialNames(sub);
            // The polygon fields of one of the same material, else of the
            // first polygon.
            const std::string& material = prims[t.prim].material;
            int like = -1;
            for (std::size_t k = 0; k < names.size() && like < 0; ++k)
                if (CText::EqualsNoCase(names[k].first, material))
                    like = static_cast<int>(k);
            for (std::size_t k = 0; k < names.size() && like < 0; ++k)
                if (names[k].second == material)
                    like = static_cast<int>(k);
            if (like < 0 && np > 0)
                like = 0;
            auto polygon = std::make_unique<CPolygon>();
            if (like >= 0)
                CopyPolygon(*sub.m_Polygons.At<CPolygon>(like), *polygon);
            polygon->m_P1 = static_cast<std::uint16_t>(t.a);
            polygon->m_P2 = static_cast<std::uint16_t>(t.b);
            polygon->m_P3 = static_cast<std::uint16_t>(t.c);
            change.addedPolygons.push_back(std::move(polygon));
        }
        const std::size_t total = static_cast<std::size_t>(np) - change.removed.size() + change.addedPolygons.size();
        if (total > 65535)
            Refuse(info.label + CText::Format(" would have %zu faces; a sub-object holds at most 65535", total));
        m_S.facesAdded += static_cast<int>(change.addedPolygons.size());
        m_S.facesRemoved += static_cast<int>(change.removed.size());
        return !change.removed.empty() || !change.addedPolygons.empty();
    }

    // ----- keep file -----

    void Keep()
    {
        if (!m_Keep) {
            if (!m_KeepNodes.empty())
                m_S.notImported.push_back("the keep data (no keep file given)");
            return;
        }
        if (m_KeepNodes.count(-1))
            Physical(m_KeepNodes[-1]);
        for (int pos = CBfpKeep::kLeftWall; pos <= CBfpKeep::kPitRightWall && pos < m_Keep->m_Lines.GetCount(); ++pos)
            if (const CWall* line = m_Keep->GetLine(pos)) {
                const std::vector<CGltfIdentity::Point> points = CGltfExport::LinePoints(*line);
                Line(CBfpKeep::LineName(pos), *line, points,
                     CGltfIdentity::StripSegments(static_cast<int>(points.size())), pos, false);
            }
        if (m_Keep->m_Walls.GetCount() > 0) {
            const CWall& wall = *m_Keep->m_Walls.At<CWall>(0);
            std::vector<CGltfIdentity::Point> points;
            for (int i = 0; i < wall.m_Points.GetCount(); ++i) {
                const CVertex* p = wall.m_Points.At<CVertex>(i);
                points.push_back({Exported(p->m_X), Exported(p->m_Y), 0.f});
            }
            Line("Boundary", wall, points, CGltfExport::BoundarySegments(*m_Keep), -2, true);
        }
    }

    const tinygltf::Mesh* KeepMesh(int piece, const std::string& name)
    {
        auto it = m_KeepNodes.find(piece);
        if (it == m_KeepNodes.end())
            return nullptr;
        const tinygltf::Node& n = m_M.nodes[static_cast<std::size_t>(it->second)];
        if (n.mesh < 0 || static_cast<std::size_t>(n.mesh) >= m_M.meshes.size() ||
            m_M.meshes[static_cast<std::size_t>(n.mesh)].primitives.empty())
            Refuse(name + " came back without its " + (piece == -1 ? "faces" : "edges") +
                   ": export from Blender with Include > Custom Properties and Mesh > Loose Edges on "
                   "(use_mesh_edges=True)");
        return &m_M.meshes[static_cast<std::size_t>(n.mesh)];
    }

    void Physical(int)
    {
        const tinygltf::Mesh* mesh = KeepMesh(-1, "the physical mesh");
        const int np = m_Keep->m_Points.GetCount();
        std::map<int, std::vector<Float3>> places;
        bool extra = false;
        for (const tinygltf::Primitive& p : mesh->primitives) {
            const int mode = ModeOf(p);
            if (LooseEdgesOrPoints(mode))
                continue;
            if (mode != TINYGLTF_MODE_TRIANGLES)
                Refuse("the physical mesh has faces that are not plain triangles (strips or fans): export it from "
                       "Blender, which writes triangles");
            const Primitive prim = ReadPrimitive(m_M, p, "the physical mesh", mode);
            if (prim.ids.empty())
                Refuse("the physical mesh has no vertex ids (TEXCOORD_1): export from Blender with Mesh > UVs on");
            std::vector<char> used(prim.Count(), 0);
            for (std::uint32_t i : prim.indices)
                used[i] = 1;
            for (std::uint32_t v = 0; v < prim.Count(); ++v) {
                if (!used[v])
                    continue;
                const float a = prim.ids[v * 2], b = prim.ids[v * 2 + 1];
                const Float3 at = {prim.xyz[v * 3], prim.xyz[v * 3 + 1], prim.xyz[v * 3 + 2]};
                if (b == static_cast<float>(CGltfIdentity::kPhysicalKey) && a == std::floor(a) && a >= 0 &&
                    a < static_cast<float>(np)) {
                    auto& list = places[static_cast<int>(a)];
                    if (std::find(list.begin(), list.end(), at) == list.end())
                        list.push_back(at);
                } else if (a == std::floor(a) && b == std::floor(b) && b >= 2 && a >= 0) {
                    Refuse(CText::Format("the physical mesh has a vertex with the id (%g, %g), which points nowhere "
                                         "in it",
                                         static_cast<double>(a), static_cast<double>(b)));
                } else {
                    extra = true;
                }
            }
        }
        for (const auto& [index, at] : places) {
            CVertex* p = m_Keep->m_Points.At<CVertex>(index);
            const Float3 was = {Exported(p->m_X), Exported(p->m_Y), Exported(p->m_Z)};
            const Float3 home = std::find(at.begin(), at.end(), was) != at.end() ? was : at.front();
            extra |= at.size() > 1;
            const double x = Coordinate(p->m_X, home[0]), y = Coordinate(p->m_Y, home[1]),
                         z = Coordinate(p->m_Z, home[2]);
            if (x != p->m_X || y != p->m_Y || z != p->m_Z) {
                m_Plan.points.push_back({p, x, y, z, false});
                ++m_S.physicalPointsMoved;
            }
        }
        if (extra)
            m_S.notImported.push_back("new points and faces of the physical mesh");
    }

    void Line(const std::string& name, const CWall& line, const std::vector<CGltfIdentity::Point>& points,
              const std::vector<std::pair<int, int>>& segments, int piece, bool raw)
    {
        const CGltfIdentity::LineLayout layout = CGltfIdentity::LayOutLine(points, segments);
        if (layout.segments.empty())
            return;
        const std::string label = "the line \"" + name + "\"";
        const tinygltf::Mesh* mesh = KeepMesh(piece, label);
        if (!mesh) {
            m_S.linesMissing.push_back(name);
            return;
        }
        if (mesh->primitives.size() != 1 || ModeOf(mesh->primitives[0]) != TINYGLTF_MODE_LINE)
            Refuse(label + " did not come back as one set of loose edges: keep it a mesh of edges only");
        const Primitive prim = ReadPrimitive(m_M, mesh->primitives[0], label, TINYGLTF_MODE_LINE);
        if (prim.Count() != layout.vertices.size())
            Refuse(CText::Format("%s has %zu points in the glTF, %zu in the keep file: only moved points come back "
                                 "(add AI sections in the editor)",
                                 label.c_str(), prim.Count(), layout.vertices.size()));
        std::set<std::pair<std::uint32_t, std::uint32_t>> want, got;
        for (const auto& s : layout.segments)
            want.insert({std::min(s.first, s.second), std::max(s.first, s.second)});
        for (std::size_t i = 0; i + 1 < prim.indices.size(); i += 2)
            got.insert(
                {std::min(prim.indices[i], prim.indices[i + 1]), std::max(prim.indices[i], prim.indices[i + 1])});
        if (want != got)
            Refuse(label + " came back with its points joined differently (edges added, removed or merged): only "
                           "moved points come back");
        int moved = 0;
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            const int v = layout.pointVertex[static_cast<std::size_t>(i)];
            if (v < 0)
                continue;
            CVertex* p = line.m_Points.At<CVertex>(i);
            const double x = Coordinate(p->m_X, prim.xyz[static_cast<std::size_t>(v) * 3]);
            const double y = Coordinate(p->m_Y, prim.xyz[static_cast<std::size_t>(v) * 3 + 1]);
            if (x != p->m_X || y != p->m_Y) {
                m_Plan.points.push_back({p, x, y, p->m_Z, raw});
                ++moved;
            }
        }
        if (moved) {
            m_S.linePointsMoved += moved;
            m_S.linesChanged.push_back(name);
        }
    }

    const tinygltf::Model& m_M;
    CBfp& m_Track;
    CBfpKeep* m_Keep;
    CGltfImport::Plan& m_Plan;
    CGltfImport::Summary& m_S;
    std::vector<SubInfo> m_Subs;
    std::vector<int> m_FirstSub;
    std::vector<Placement> m_Placements;
    std::map<std::array<int, 3>, std::size_t> m_PlacementAt; // (model, block, sub-object) -> placement
    std::vector<int> m_Unnamed;
    int m_Identified = 0;
    std::map<CM3dInfo*, std::array<int, 3>> m_BlockMoves;
    std::map<int, int> m_KeepNodes; // line position, -1 physical, -2 boundary -> node
};

bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}
// An outside file is never read: the reader is told it is there so that it
// asks for it, and then gets the reason.
bool AnyFileExists(const std::string&, void*) { return true; }
std::string SamePath(const std::string& path, void*) { return path; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*)
{
    if (err)
        *err += "the glTF names an outside file (" + path + "); only a .glb with everything inside is read\n";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

} // namespace

bool CGltfImport::Summary::TrackChanged() const { return !objectsChanged.empty() || !objectsMoved.empty(); }

CGltfImport::CGltfImport(CBfp& track, CBfpKeep* keep) : m_Track(track), m_Keep(keep) {}

CGltfImport::~CGltfImport() = default;

bool CGltfImport::ReadFile(const std::string& path, std::string* error)
{
    std::vector<std::uint8_t> data;
    if (!CFileIO::ReadAll(path, data, error))
        return false;
    return Read(data.data(), data.size(), error);
}

bool CGltfImport::Read(const std::uint8_t* data, std::size_t size, std::string* error)
{
    m_Plan.reset();
    m_Summary = Summary();
    auto plan = std::make_unique<Plan>();
    Summary summary;
    try {
        if (size > 0xFFFFFFFFu)
            Refuse("the file is too large for a .glb");
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(NoImages, nullptr);
        loader.SetFsCallbacks(tinygltf::FsCallbacks{AnyFileExists, SamePath, NoRead, NoWrite, nullptr});
        std::string err, warn;
        if (size < 12 || std::memcmp(data, "glTF", 4) != 0)
            Refuse("not a binary glTF (.glb) file");
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned>(size))) {
            while (!err.empty() && err.back() == '\n')
                err.pop_back();
            Refuse("not a readable .glb (broken or cut short?): " + err);
        }
        // Required extensions, and those that change what the data means
        // even where a file only says it uses them.
        std::vector<std::string> unreadable = model.extensionsRequired;
        for (const std::string& e : model.extensionsUsed)
            if ((e == "KHR_draco_mesh_compression" || e == "EXT_meshopt_compression" || e == "KHR_mesh_quantization" ||
                 e == "EXT_mesh_gpu_instancing") &&
                std::find(unreadable.begin(), unreadable.end(), e) == unreadable.end())
                unreadable.push_back(e);
        if (!unreadable.empty()) {
            std::string names;
            for (const std::string& e : unreadable)
                names += (names.empty() ? "" : ", ") + e;
            Refuse("the glTF uses " + names +
                   ", which the import cannot read: export from Blender without Draco compression, without "
                   "mesh quantization and without GPU instancing");
        }
        auto withIds = std::find_if(model.scenes.begin(), model.scenes.end(),
                                    [](const tinygltf::Scene& s) { return Identity(s.extras) != nullptr; });
        const tinygltf::Scene* scene = withIds == model.scenes.end() ? nullptr : &*withIds;
        if (!scene)
            Refuse("the glTF has no ids of this program's export (scene extras): " + std::string(kExtrasHint));
        const tinygltf::Value* id = Identity(scene->extras);
        int format = 0;
        if (!IntField(id, "format", format) || format < 1)
            Refuse("the glTF's ids are damaged (no format version)");
        if (format > CGltfIdentity::kFormatVersion)
            Refuse(CText::Format("the glTF was made by a newer version of this program (format %d)", format));
        auto digest = [&](const char* file) {
            if (!id->Has(file))
                return std::string();
            return TextField(&id->Get(file), "digest");
        };
        auto name = [&](const char* file) { return id->Has(file) ? TextField(&id->Get(file), "name") : std::string(); };
        if (!m_Force && !m_TrackDigest.empty() && digest("bigfile") != m_TrackDigest)
            Refuse("the glTF was exported from another big file (" + name("bigfile") +
                   ", or it has changed since): its digest differs; --force imports it anyway");
        if (!m_Force && m_Keep && !m_KeepDigest.empty() && !digest("keep").empty() && digest("keep") != m_KeepDigest)
            Refuse("the glTF was exported with another keep file (" + name("keep") +
                   ", or it has changed since): its digest differs; --force imports it anyway");
        CMapper(model, m_Track, m_Keep, *plan, summary).Run(*scene);
        plan->TakeBefore();
    } catch (const Refusal& r) {
        if (error)
            *error = r.message;
        return false;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "not enough memory to read the glTF";
        return false;
    } catch (const std::exception& e) {
        if (error)
            *error = std::string("not a readable .glb (broken or cut short?): ") + e.what();
        return false;
    }
    m_Plan = std::move(plan);
    m_Summary = std::move(summary);
    return true;
}

void CGltfImport::Apply()
{
    if (!m_Plan || m_Plan->applied)
        return;
    Plan& plan = *m_Plan;
    plan.applied = true;
    for (const Plan::VertexSet& s : plan.vertices) {
        s.vertex->m_X = s.x;
        s.vertex->m_Y = s.y;
        s.vertex->m_Z = s.z;
        s.vertex->m_U = s.u;
        s.vertex->m_V = s.v;
    }
    for (Plan::SubChange& c : plan.subs) {
        CM3dSubObject& sub = *c.sub;
        const bool countsMatch =
            sub.m_VertexCount == sub.m_Vertices.GetCount() && sub.m_PolygonCount == sub.m_Polygons.GetCount();
        // Removed polygons are kept here, not deleted, for Revert.
        c.removedPolygons.clear();
        for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it)
            c.removedPolygons.emplace_back(static_cast<CPolygon*>(sub.m_Polygons.DetachAt(*it)));
        for (auto& p : c.addedPolygons)
            sub.m_Polygons.Add(p.release());
        c.addedPolygons.clear();
        for (auto& v : c.addedVertices)
            sub.m_Vertices.Add(v.release());
        c.addedVertices.clear();
        if (countsMatch) {
            sub.m_VertexCount = static_cast<std::uint16_t>(sub.m_Vertices.GetCount());
            sub.m_PolygonCount = static_cast<std::uint16_t>(sub.m_Polygons.GetCount());
        }
    }
    for (const Plan::BlockSet& b : plan.blocks) {
        b.block->SetValue(CM3dInfo::kX, b.x);
        b.block->SetValue(CM3dInfo::kY, b.y);
        b.block->SetValue(CM3dInfo::kZ, b.z);
    }
    for (const Plan::PointSet& p : plan.points) {
        p.point->m_X = p.x;
        p.point->m_Y = p.y;
        p.point->m_Z = p.z;
        if (p.raw) {
            p.point->m_U = CFixedPoint::FromDouble(p.x);
            p.point->m_V = CFixedPoint::FromDouble(p.y);
        }
    }
}

void CGltfImport::Revert()
{
    if (!m_Plan || !m_Plan->applied)
        return;
    Plan& plan = *m_Plan;
    plan.applied = false;
    for (const Plan::PointSet& p : plan.points) {
        p.point->m_X = p.bx;
        p.point->m_Y = p.by;
        p.point->m_Z = p.bz;
        p.point->m_U = p.bu;
        p.point->m_V = p.bv;
    }
    for (const Plan::BlockSet& b : plan.blocks) {
        b.block->SetValue(CM3dInfo::kX, b.bx);
        b.block->SetValue(CM3dInfo::kY, b.by);
        b.block->SetValue(CM3dInfo::kZ, b.bz);
    }
    for (Plan::SubChange& c : plan.subs) {
        CM3dSubObject& sub = *c.sub;
        for (std::size_t i = 0; i < c.verticesAdded; ++i)
            c.addedVertices.emplace_back(static_cast<CVertex*>(sub.m_Vertices.DetachAt(sub.m_Vertices.GetCount() - 1)));
        std::reverse(c.addedVertices.begin(), c.addedVertices.end());
        for (std::size_t i = 0; i < c.polygonsAdded; ++i)
            c.addedPolygons.emplace_back(
                static_cast<CPolygon*>(sub.m_Polygons.DetachAt(sub.m_Polygons.GetCount() - 1)));
        std::reverse(c.addedPolygons.begin(), c.addedPolygons.end());
        // Back in their places, lowest first (they were taken out highest
        // first).
        for (std::size_t i = c.removedPolygons.size(); i-- > 0;)
            sub.m_Polygons.InsertAt(c.removed[c.removedPolygons.size() - 1 - i], c.removedPolygons[i].release());
        c.removedPolygons.clear();
        sub.m_VertexCount = c.vertexCount;
        sub.m_PolygonCount = c.polygonCount;
    }
    for (auto it = plan.vertices.rbegin(); it != plan.vertices.rend(); ++it) {
        it->vertex->m_X = it->bx;
        it->vertex->m_Y = it->by;
        it->vertex->m_Z = it->bz;
        it->vertex->m_U = it->bu;
        it->vertex->m_V = it->bv;
    }
}

std::string CGltfImport::SummaryText(const std::string& trackName, const std::string& keepName) const
{
    const Summary& s = m_Summary;
    std::string out;
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names)
            text += (text.empty() ? "" : ", ") + n;
        return text;
    };
    out += trackName + ":";
    if (!s.TrackChanged() && s.objectsMissing.empty()) {
        out += " no changes\n";
    } else {
        out += "\n";
        if (!s.objectsChanged.empty())
            out += "  objects changed: " + list(s.objectsChanged) + "\n";
        if (!s.objectsMoved.empty())
            out += "  objects moved: " + list(s.objectsMoved) + "\n";
        out += CText::Format("  vertices moved: %d\n  U/Vs changed: %d\n  vertices added: %d\n  faces added: %d\n"
                             "  faces removed: %d\n",
                             s.verticesMoved, s.uvsChanged, s.verticesAdded, s.facesAdded, s.facesRemoved);
        if (!s.objectsMissing.empty())
            out += "  not in the glTF (deleted in Blender?), kept as they are: " + list(s.objectsMissing) + "\n";
    }
    if (m_Keep) {
        out += keepName + ":";
        if (!s.KeepChanged()) {
            out += " no changes\n";
        } else {
            out += CText::Format("\n  physical points moved: %d\n  line points moved: %d", s.physicalPointsMoved,
                                 s.linePointsMoved);
            out += s.linesChanged.empty() ? "\n" : " (" + list(s.linesChanged) + ")\n";
        }
        if (!s.linesMissing.empty())
            out += "  lines not in the glTF (deleted in Blender?), kept as they are: " + list(s.linesMissing) + "\n";
    }
    if (!s.notImported.empty())
        out += "not imported: " + list(s.notImported) + "\n";
    return out;
}
