#pragma once

#include "CKeepRenderer.h"
#include "CModelRenderer.h"
#include "CTextureCache.h"

// What one 3D view keeps between frames: the cached geometry of each kind
// of data and the texture objects of its context.
class CSceneRenderers {
public:
    CModelRenderer track;
    CModelRenderer free;
    CKeepRenderer keep;
    CTextureCache textures;

    // Drops everything; the view's context must be current.
    void Clear()
    {
        track.Invalidate();
        free.Invalidate();
        keep.Invalidate();
        textures.Clear();
    }
};
