#pragma once

#include <tiny_gltf.h>

#include <string>

// The identity the export writes into extras ({"zelka": {...}}) of the
// scene, the nodes and the meshes, read back field by field.
class CGltfExtras {
public:
    // What to do when the ids are missing.
    static constexpr const char* kExtrasHint =
        "export it from Blender with Include > Custom Properties on (export_extras=True)";

    // The "zelka" object of extras; null when there is none.
    static const tinygltf::Value* Identity(const tinygltf::Value& extras);
    // A whole number in the int range; false when it is not there.
    static bool IntField(const tinygltf::Value* identity, const char* key, int& out);
    // A text; empty when it is not there.
    static std::string TextField(const tinygltf::Value* identity, const char* key);
};
