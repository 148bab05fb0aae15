#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One image of a texture archive as the drawing uses it: 32-bit RGBA
// pixels, top row first. key identifies the image for the texture cache.
struct CTextureImage {
    const void* key = nullptr;
    int width = 0;
    int height = 0;
    const std::uint8_t* rgba = nullptr;
    // Changes whenever the pixels change; the texture is uploaded again then.
    std::uint32_t revision = 0;
};

// Finds a texture image by name (without regard to case); false when none.
using CTextureFinder = std::function<bool(const std::string& name, CTextureImage& image)>;

// What the drawing takes from the document: its display flags and levels.
struct CDrawOptions {
    bool fillPolygons = false;
    bool showPoints = false;
    bool showGrid = false;
    bool carMode = false;
    int distanceLevel = 0;
    int damageLevel = 0;
    CTextureFinder findTexture;
    // Changes whenever the document's texture archives or their pixels
    // change; textures are looked up and uploaded again then.
    std::uint64_t textureRevision = 0;
};
