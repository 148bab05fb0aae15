#pragma once

#include "CPlanDrawing.h"

#include <cstdint>
#include <vector>

// A document's plan drawing in four parts (the track's models, the keep
// data's height map, the keep data's lines and boundary, the objects
// file's models), each recorded again only when something it shows has
// changed: its data (the render generation; the keep data has a counter of
// its own, so moving keep points leaves the models' recording alone), the
// view flags, the models' visibility, the plan options or the pen it
// starts with.
//
// While a drag moves one keep point, the keep parts leave out everything
// that moves with it and stay as they are from step to step; what moves is
// recorded again on every update as a small drawing of its own.
class CPlanCache {
public:
    enum { kTrack, kHeightMap, kKeepLines, kFree, kParts };

    // Brings every part up to date. moving: the keep point a drag moves,
    // or null.
    void Update(const CBfp* track, const CBfpKeep* keep, const CBfp* free, const CPlanOptions& options,
                const CPlanDrawing::UnknownTypeHandler& unknown = nullptr, const CVertex* moving = nullptr);
    // The whole drawing in order (without what moves, during a drag).
    void Paint(IPainter2D& painter) const;
    // One part, and what a drag moves (drawn last while dragging).
    void PaintPart(int part, IPainter2D& painter) const { m_Parts[part].drawing.Paint(painter); }
    void PaintMoving(IPainter2D& painter) const { m_Moving.Paint(painter); }
    // Changes whenever the part is recorded again.
    std::uint64_t PartSerial(int part) const { return m_Parts[part].serial; }
    // The point the parts were recorded without, or null.
    const CVertex* MovingPoint() const { return m_MovingPoint; }
    // The pen selected when the drawing ends.
    CPen2D LastPen() const { return m_Parts[kFree].drawing.LastPen(); }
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
        const CVertex* moving = nullptr;
        bool SameBut(const Key& o) const
        {
            return data == o.data && options == o.options && keepFlags == o.keepFlags && startPen == o.startPen &&
                   visible == o.visible && moving == o.moving;
        }
    };
    struct Part {
        CPlanDrawing drawing;
        Key key;
        bool built = false;
        std::uint64_t serial = 0;
    };
    static Key ModelsKey(const CBfp* bfp, const CPlanOptions& options, const CPen2D& startPen);
    static Key KeepKey(const CBfpKeep* keep, const CPlanOptions& options, const CPen2D& startPen,
                       const CVertex* moving);
    static bool KeepPartValid(const Key& built, const Key& now);

    Part m_Parts[kParts];
    CPlanDrawing m_Moving;
    const CVertex* m_MovingPoint = nullptr;
    int m_Builds = 0;
    std::uint64_t m_Serial = 0;
};
