/*
 * Wraps one CVector that holds both archives it was given ownership of and archives it only refers
 * to, and searches them in the order they were added.
 */
#include "CTextureArchives.h"

#include "CBfa.h"

// Empties the list on destruction, owned archives and references alike.
CTextureArchives::~CTextureArchives() { m_Archives.RemoveAll(); }

CBfa* CTextureArchives::GetAt(int i) const { return m_Archives.At<CBfa>(i); }

void CTextureArchives::Add(std::unique_ptr<CBfa> archive) { m_Archives.Add(std::move(archive)); }

void CTextureArchives::AddReference(CBfa* archive) { m_Archives.AddReference(archive); }

CBfaImage* CTextureArchives::FindTexture(const std::string& name) const
{
    // The first archive that has the name wins, so an earlier archive hides an image of the same
    // name in later ones.
    for (int i = 0; i < m_Archives.GetCount(); ++i)
        if (CBfaImage* image = GetAt(i)->FindImage(name))
            return image;
    return nullptr;
}
