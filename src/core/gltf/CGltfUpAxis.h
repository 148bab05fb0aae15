#pragma once

#include <tiny_gltf.h>

class CBfpKeep;
class CGltfTrackIndex;

// Which way up a glTF of the track was written. Blender's export with
// "+Y Up" off writes its own axes, Z up: the export's root node keeps its
// turn (a turn about x looks the same in both), but every position and
// translation under it has (x, -z, y) of the Y-up file's. Vertices Blender
// was not asked to move keep their float32 values bit for bit, so they
// tell: their positions match the stored ones either as they are or turned.
class CGltfUpAxis {
public:
    // keep may be null.
    static bool IsZUp(const tinygltf::Model& m, CGltfTrackIndex& index, const CBfpKeep* keep);
};
