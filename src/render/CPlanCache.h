#pragma once

#include "CPlanDrawing.h"

#include <cstdint>
#include <vector>

// A document's plan drawing in three parts (the track's models, the keep
// data, the objects file's models), each recorded again only when
// something it shows has changed: its data (the render generation; the
// keep data has a counter of its own, so moving keep points leaves the
// models' recording alone), the view flags, the models' visibility, the
// plan options or the pen it starts with.
class CPlanCache {
public:
    // Brings every part up to date.
    void Update(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
                const CPlanDrawing::UnknownTypeHandler& unknown = nullptr);
    void Paint(IPainter2D& painter) const;
    // The pen selected when the drawing ends.
    CPen2D LastPen() const { return m_Parts[2].drawing.LastPen(); }
    std::size_t SegmentCount() const;
    std::vector<int> AllSegments() const;
    void Invalidate();
    // Times a part was recorded, for tests.
    int Builds() const { return m_Builds; }

private:
    struct Key {
        std::uint64_t generation = 0;
        const void* data = nullptr;
        CPlanOptions options;
        unsigned keepFlags = 0;
        CPen2D startPen;
        std::vector<bool> visible;
        bool operator==(const Key& o) const
        {
            return generation == o.generation && data == o.data && options == o.options && keepFlags == o.keepFlags &&
                   startPen == o.startPen && visible == o.visible;
        }
    };
    struct Part {
        CPlanDrawing drawing;
        Key key;
        bool built = false;
    };
    static Key ModelsKey(const CBfp* bfp, const CPlanOptions& options, const CPen2D& startPen);
    static Key KeepKey(const CBfpKeep* keep, const CPlanOptions& options);

    Part m_Parts[3];
    int m_Builds = 0;
};
