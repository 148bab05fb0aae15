/*
 * Maps values read back from a glTF onto the stored ones: an unchanged float32 gives back the
 * exact stored value, and a changed one is kept as read for coordinates or scaled to 0 to 65535
 * for U/Vs.
 */
#include "CGltfRounding.h"

#include "CFixedPoint.h"
#include "CGltfRefusal.h"
#include "CText.h"

#include <cmath>

double CGltfRounding::Coordinate(double stored, float read)
{
    if (read == Exported(stored) || CFixedPoint::FromDouble(read) == CFixedPoint::FromDouble(stored))
        return stored;
    return static_cast<double>(read);
}

int CGltfRounding::TextureValue(int stored, float read, const std::string& object)
{
    if (read == ExportedTexture(stored))
        return stored;
    const double scaled = std::round(static_cast<double>(read) * 65535.0);
    // The negated form also refuses NaN; a read of 0.5 gives 32767.5, which rounds to 32768.
    if (!(scaled >= 0.0 && scaled <= 65535.0))
        CGltfRefusal::Refuse(object + ": a U/V of " + CText::Format("%g", static_cast<double>(read)) +
                             " lies outside 0 to 1, which the game cannot store: keep U/Vs inside the texture");
    return static_cast<int>(scaled);
}
