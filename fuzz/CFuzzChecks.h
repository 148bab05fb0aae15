#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Checks shared by the fuzz targets.
class CFuzzChecks {
public:
    // Installs silent prompts and settings and a discarding output stream,
    // so that messages about damaged input do not flood the run.
    static void Quiet();
    // Aborts (a finding) when the two byte strings differ.
    static void SameBytes(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second,
                          const char* what);
};
