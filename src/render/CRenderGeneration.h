#pragma once

#include <cstdint>

// A counter that every change of drawn data bumps (point edits, show/hide,
// selection). Cached geometry remembers the value it was built at and is
// rebuilt when the counter has moved on.
class CRenderGeneration {
public:
    static std::uint64_t Current();
    static void Bump();
    // The keep data's own counter: bumped by every Bump, and alone when
    // only keep-file points moved (the models' geometry stays).
    static std::uint64_t KeepCurrent();
    static void BumpKeep();
    // A drag step: bumps the keep counter like BumpKeep and remembers that
    // nothing but this one point moved.
    static void BumpKeepPoint(const void* point);
    // Whether every change of the keep data after the keep counter stood at
    // since was a BumpKeepPoint of point (true when nothing changed).
    static bool KeepOnlyMoved(std::uint64_t since, const void* point);
};
