#include "CRenderGeneration.h"

namespace {
std::uint64_t g_generation = 1;
std::uint64_t g_keepGeneration = 1;
// The last run of drag steps of one point: the keep counter before its
// first step and after its last one.
const void* g_runPoint = nullptr;
std::uint64_t g_runStart = 0;
std::uint64_t g_runEnd = 0;
} // namespace

std::uint64_t CRenderGeneration::Current() { return g_generation; }

void CRenderGeneration::Bump()
{
    ++g_generation;
    ++g_keepGeneration;
}

std::uint64_t CRenderGeneration::KeepCurrent() { return g_keepGeneration; }

void CRenderGeneration::BumpKeep() { ++g_keepGeneration; }

void CRenderGeneration::BumpKeepPoint(const void* point)
{
    if (point != g_runPoint || g_keepGeneration != g_runEnd) {
        g_runPoint = point;
        g_runStart = g_keepGeneration;
    }
    ++g_keepGeneration;
    g_runEnd = g_keepGeneration;
}

bool CRenderGeneration::KeepOnlyMoved(std::uint64_t since, const void* point)
{
    if (since == g_keepGeneration)
        return true;
    return point && point == g_runPoint && g_keepGeneration == g_runEnd && g_runStart <= since && since <= g_runEnd;
}
