#include "CRenderGeneration.h"

namespace {
std::uint64_t g_generation = 1;
std::uint64_t g_keepGeneration = 1;
} // namespace

std::uint64_t CRenderGeneration::Current() { return g_generation; }

void CRenderGeneration::Bump()
{
    ++g_generation;
    ++g_keepGeneration;
}

std::uint64_t CRenderGeneration::KeepCurrent() { return g_keepGeneration; }

void CRenderGeneration::BumpKeep() { ++g_keepGeneration; }
