#include "CTextureCache.h"

#include <GL/gl.h>

CTextureCache::~CTextureCache()
{
    // The owner clears the cache while its context is current; textures
    // left here belong to a context that is gone and go with it.
}

void CTextureCache::Validate(std::uint64_t revision)
{
    if (revision != m_Revision) {
        Clear();
        m_Revision = revision;
    }
}

void CTextureCache::Clear()
{
    for (auto& entry : m_Textures) {
        GLuint name = entry.second.name;
        glDeleteTextures(1, &name);
    }
    m_Textures.clear();
}

bool CTextureCache::Bind(const CTextureImage& image)
{
    if (!image.rgba || image.width <= 0 || image.height <= 0)
        return false;
    auto it = m_Textures.find(image.key);
    if (it != m_Textures.end() && it->second.revision == image.revision) {
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        return true;
    }
    GLuint name = 0;
    if (it != m_Textures.end())
        name = it->second.name; // the pixels changed: upload into the same texture
    else
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_Textures[image.key] = Texture{name, image.revision};
    ++m_Uploads;
    return true;
}
