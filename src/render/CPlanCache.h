#pragma once

#include "CPlanDrawing.h"

#include <cstdint>
#include <vector>

// A document's plan drawing, recorded again only when something it shows
// has changed: the data (the render generation), the view flags, the
// models' visibility or the plan options.
class CPlanCache {
public:
    const CPlanDrawing& Get(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
                            const CPlanDrawing::UnknownTypeHandler& unknown = nullptr);
    void Invalidate() { m_Built = false; }
    // Times the drawing was recorded, for tests.
    int Builds() const { return m_Builds; }

private:
    struct Key {
        std::uint64_t generation = 0;
        const void* track = nullptr;
        const void* keep = nullptr;
        const void* free = nullptr;
        CPlanOptions options;
        unsigned keepFlags = 0;
        std::vector<bool> visible;
        bool operator==(const Key& o) const
        {
            return generation == o.generation && track == o.track && keep == o.keep && free == o.free &&
                   options == o.options && keepFlags == o.keepFlags && visible == o.visible;
        }
    };
    static Key MakeKey(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options);

    CPlanDrawing m_Drawing;
    Key m_Key;
    bool m_Built = false;
    int m_Builds = 0;
};
