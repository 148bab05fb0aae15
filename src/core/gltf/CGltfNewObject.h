#pragma once

#include "CGltfTransform.h"

#include <tiny_gltf.h>

#include <array>
#include <memory>
#include <string>

class CBfp;
class CGltfModelEdit;
class CM3dSubObject;

// A new sub-object of a model made from a mesh of the glTF: a vertex per
// position and U/V (the first UV map), a polygon per triangle, each face's
// texture from its material, which must be one of the track's (a texture
// the model lacks goes into its table). What the program does not read of
// a vertex or polygon is copied from one of the same material in the
// model, else from the model's first; the header values from the template
// sub-object. Refusals name the object.
class CGltfNewObject {
public:
    // zUp: read positions as CGltfUpAxis found them.
    CGltfNewObject(const tinygltf::Model& m, bool zUp, const CBfp& track) : m_M(m), m_ZUp(zUp), m_Track(track) {}

    // The sub-object of mesh for the model of edit, named after name (at
    // most 11 bytes, unique in the model); label names it in refusals,
    // modelName the model. turn (a rotation and scale) is applied to the
    // mesh's positions, its faces turned over where it mirrors them.
    std::unique_ptr<CM3dSubObject> Make(int mesh, const std::string& name, const std::string& label,
                                        const std::string& modelName, const CM3dSubObject& templateSub,
                                        CGltfModelEdit& edit, const CGltfTransform& turn = CGltfTransform()) const;

    // name cut to 11 bytes, made unique in the model by a number at its end.
    static std::string UniqueName(const std::string& name, const CGltfModelEdit& edit);

private:
    // Whether material names a texture of one of the track's models.
    bool TrackTexture(const std::string& material) const;
    // Whether material names the colour of a polygon of the track.
    bool TrackColour(const std::string& material) const;

    const tinygltf::Model& m_M;
    bool m_ZUp;
    const CBfp& m_Track;
};
