#pragma once

#include "CDrawOptions.h"

#include <cstdint>
#include <unordered_map>

// Texture objects of one OpenGL context (or share group): each image is
// uploaded once and bound afterwards. Must be used with the context current.
class CTextureCache {
public:
    CTextureCache() = default;
    CTextureCache(const CTextureCache&) = delete;
    CTextureCache& operator=(const CTextureCache&) = delete;
    ~CTextureCache();

    // Binds the texture of image, uploading it first when needed; false
    // (nothing bound) for an image without pixels.
    bool Bind(const CTextureImage& image);
    // Drops all textures when revision differs from the one they were made at.
    void Validate(std::uint64_t revision);
    // Deletes the texture objects; the context must be current.
    void Clear();
    int Uploads() const { return m_Uploads; }

private:
    struct Texture {
        unsigned name = 0;
        std::uint32_t revision = 0;
    };
    std::unordered_map<const void*, Texture> m_Textures;
    std::uint64_t m_Revision = 0;
    int m_Uploads = 0;
};
