/*
 * Loads the glTF commands' inputs into objects owned by ctx.keepUntilExit and hands back raw
 * pointers that stay valid until the tool ends; it also gives the digest of a file.
 */
#include "CGltfInputs.h"

#include "CBfp.h"
#include "CBfpKeep.h"
#include "CFileIO.h"
#include "CGltfIdentity.h"

#include <cstdint>
#include <memory>
#include <vector>

CBfp* CGltfInputs::LoadBigFile(const std::string& path, CCliContext& ctx)
{
    auto track = std::make_unique<CBfp>(nullptr);
    if (!LoadOrFail(*track, path, ctx))
        return nullptr;
    CBfp* loaded = track.get();
    ctx.keepUntilExit.push_back(std::move(track));
    return loaded;
}

bool CGltfInputs::LoadKeep(const std::string& path, CCliContext& ctx, CBfpKeep*& keep)
{
    // keep is reset first, so a caller sees nullptr on every path that did not load a file,
    // failures included.
    keep = nullptr;
    if (path.empty())
        return true;
    auto owned = std::make_unique<CBfpKeep>();
    if (!LoadOrFail(*owned, path, ctx))
        return false;
    keep = owned.get();
    ctx.keepUntilExit.push_back(std::move(owned));
    return true;
}

std::string CGltfInputs::DigestOf(const std::string& path)
{
    std::vector<std::uint8_t> data;
    // An unreadable file gives an empty digest rather than an error.
    if (!CFileIO::ReadAll(path, data))
        return {};
    return CGltfIdentity::Digest(data);
}
