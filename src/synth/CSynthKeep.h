#pragma once

#include "CSynthModels.h"

#include <cstdint>
#include <vector>

// Builds the keep file and the objects file of the synthetic demo track.
class CSynthKeep {
public:
    // Empty until keep files are generated.
    static std::vector<std::uint8_t> MakeKeepFile(CSynthModels::Size size);
    static std::vector<std::uint8_t> MakeFreeFile();
};
