#pragma once

#include "CVector.h"

#include <memory>
#include <string>

class CBfa;
class CBfaImage;

// The texture archives a document draws its models with, searched in the
// order they were added.
class CTextureArchives {
public:
    CTextureArchives() = default;
    ~CTextureArchives();
    CTextureArchives(const CTextureArchives&) = delete;
    CTextureArchives& operator=(const CTextureArchives&) = delete;

    void Add(std::unique_ptr<CBfa> archive);
    void AddReference(CBfa* archive); // not owned
    void RemoveAll() { m_Archives.RemoveAll(); }
    int GetCount() const { return m_Archives.GetCount(); }
    CBfa* GetAt(int i) const;

    // The first image named name, ignoring case, of the first archive that
    // has one; null when none.
    CBfaImage* FindTexture(const std::string& name) const;

    CVector m_Archives{-1};
};
