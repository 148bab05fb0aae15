#pragma once

#include <cstdint>

// A counter that every change of drawn data bumps (point edits, show/hide,
// selection). Cached geometry remembers the value it was built at and is
// rebuilt when the counter has moved on.
class CRenderGeneration {
public:
    static std::uint64_t Current();
    static void Bump();
};
