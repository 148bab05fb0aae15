#pragma once

// Small helpers shared by the keep file's reading, writing and tree code.

#include "CFixedPoint.h"

#include <cstddef>
#include <cstdint>

namespace keepfile {

inline double Fixed(std::int32_t v) { return CFixedPoint::ToDouble(v); }

// Where a section that starts at start with the given size word ends.
inline std::size_t SectionEnd(std::size_t start, std::int32_t size)
{
    std::uint64_t end = static_cast<std::uint64_t>(start) + 4u + static_cast<std::uint32_t>(size);
    return end > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(end);
}

} // namespace keepfile
