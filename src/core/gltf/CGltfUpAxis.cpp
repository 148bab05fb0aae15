/*
 * Decides whether a glTF was written Z up by comparing raw positions with the stored vertices they
 * came from. Each triangle vertex's TEXCOORD_1 pair names a vertex index and a key. The key picks
 * either a point of keep or a sub-object from the track index. The stored position, converted to
 * float32, is compared with the read one both as it is and turned, and only vertices that match
 * exactly one way are counted.
 */
#include "CGltfUpAxis.h"

#include "CBfpKeep.h"
#include "CGltfIdentity.h"
#include "CGltfPrimitiveReader.h"
#include "CGltfRefusal.h"
#include "CGltfRounding.h"
#include "CGltfTrackIndex.h"
#include "CM3dSubObject.h"
#include "CVertex.h"

#include <algorithm>
#include <cmath>

bool CGltfUpAxis::IsZUp(const tinygltf::Model& m, CGltfTrackIndex& index, const CBfpKeep* keep)
{
    // Enough vertices that match one way and not the other decide.
    const long kEnough = 2000;
    long yUp = 0, zUp = 0;
    // The reader is built without zUp, so positions arrive unturned for the comparison.
    const CGltfPrimitiveReader reader(m);
    std::vector<CGltfTrackIndex::SubInfo>& subs = index.Subs();
    for (const tinygltf::Mesh& mesh : m.meshes) {
        for (const tinygltf::Primitive& p : mesh.primitives) {
            // The limit is checked once per primitive, so the last primitive may push the total
            // past kEnough.
            if (yUp + zUp >= kEnough)
                break;
            const int mode = CGltfPrimitiveReader::ModeOf(p);
            if (mode != TINYGLTF_MODE_TRIANGLES)
                continue;
            CGltfPrimitiveReader::Primitive prim;
            try {
                prim = reader.Read(p, "a mesh", mode);
            } catch (const CGltfRefusal&) {
                continue; // refused later, where the mesh is named
            }
            for (std::size_t v = 0; v < prim.Count() && v * 2 + 1 < prim.ids.size(); ++v) {
                const float a = prim.ids[v * 2], b = prim.ids[v * 2 + 1];
                // Ids past any a file can hold tell nothing (and fit no int).
                if (!(a >= 0 && a < 1e7f && a == std::floor(a) && b == std::floor(b) &&
                      b >= CGltfIdentity::kPhysicalKey && b < 1e7f))
                    continue;
                const CVertex* stored = nullptr;
                const int i = static_cast<int>(a), key = static_cast<int>(b);
                if (key == CGltfIdentity::kPhysicalKey) {
                    if (keep && i < keep->m_Points.GetCount())
                        stored = keep->m_Points.At<CVertex>(i);
                } else {
                    const std::size_t s = static_cast<std::size_t>(key - CGltfIdentity::kFirstSubObjectKey);
                    if (s < subs.size()) {
                        const CM3dSubObject& sub = *subs[s].sub;
                        if (i < std::min<int>(sub.m_Vertices.GetCount(), sub.m_VertexCount))
                            stored = sub.m_Vertices.At<CVertex>(i);
                    }
                }
                if (!stored)
                    continue;
                const float x = CGltfRounding::Exported(stored->m_X), y = CGltfRounding::Exported(stored->m_Y),
                            z = CGltfRounding::Exported(stored->m_Z);
                const float* at = &prim.xyz[v * 3];
                // For a stored (1, 2, 3), a Y-up file holds (1, 2, 3) and a Z-up one holds (1, -3,
                // 2); a vertex like (1, 0, 0) matches both ways and decides nothing.
                const bool asIs = at[0] == x && at[1] == y && at[2] == z;
                const bool turned = at[0] == x && at[1] == -z && at[2] == y;
                yUp += asIs && !turned;
                zUp += turned && !asIs;
            }
        }
    }
    // A tie, including having no usable vertices, reads as Y up.
    return zUp > yUp;
}
