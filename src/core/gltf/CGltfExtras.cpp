/*
 * Reads the export's identity back out of glTF extras: the identity object under the export key,
 * and typed fields of it that yield nothing when absent or of the wrong type.
 */
#include "CGltfExtras.h"

#include "CGltfIdentity.h"

#include <climits>
#include <cmath>

const tinygltf::Value* CGltfExtras::Identity(const tinygltf::Value& extras)
{
    if (!extras.IsObject() || !extras.Has(CGltfIdentity::kExtrasKey))
        return nullptr;
    const tinygltf::Value& v = extras.Get(CGltfIdentity::kExtrasKey);
    return v.IsObject() ? &v : nullptr;
}

bool CGltfExtras::IntField(const tinygltf::Value* identity, const char* key, int& out)
{
    if (!identity || !identity->Has(key))
        return false;
    const tinygltf::Value& v = identity->Get(key);
    if (!v.IsNumber())
        return false;
    const double d = v.GetNumberAsDouble();
    // NaN, out-of-range and fractional numbers fail: 3.0 gives 3, while 2.5 and 3e10 give false.
    if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d))
        return false;
    out = static_cast<int>(d);
    return true;
}

std::string CGltfExtras::TextField(const tinygltf::Value* identity, const char* key)
{
    if (!identity || !identity->Has(key))
        return {};
    const tinygltf::Value& v = identity->Get(key);
    return v.IsString() ? v.Get<std::string>() : std::string();
}
