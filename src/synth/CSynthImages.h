#pragma once

#include "CSynthModels.h"

#include <cstdint>
#include <vector>

// Builds the texture archives, the damage file and the lap file of the
// synthetic demo game.
class CSynthImages {
public:
    // Each is empty until that kind of file is generated.
    static std::vector<std::uint8_t> MakeTrackArchive(CSynthModels::Size size);
    static std::vector<std::uint8_t> MakeCarArchive();
    static std::vector<std::uint8_t> MakeDamageFile();
    static std::vector<std::uint8_t> MakeLapFile();
};
