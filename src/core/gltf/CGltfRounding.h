#pragma once

#include <string>

// How values travel through the glTF and back (see CGltfImport): as the
// float32 the export writes, and back to the stored value when they were
// not changed.
class CGltfRounding {
public:
    // The float32 the export writes for a stored coordinate.
    static float Exported(double v) { return static_cast<float>(v); }
    // The float32 the export writes for a stored U or V (0 to 65535).
    static float ExportedTexture(int v) { return static_cast<float>(v / 65535.0); }

    // A stored coordinate after the import: the stored value when the float
    // read is the one the export wrote for it or converts back to the
    // stored integer, else the value read (which the writer rounds to the
    // nearest 1/65535).
    static double Coordinate(double stored, float read);
    // U or V read back as the file stores it (0 to 65535); a value outside
    // the texture is refused naming object.
    static int TextureValue(int stored, float read, const std::string& object);
};
