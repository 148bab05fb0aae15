#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the models of the synthetic demo game: the track's big file with
// its seven role models and a car model with levels of detail and damage.
class CSynthModels {
public:
    enum class Size { Small, Large };

    // Texture names the track models use; the track's texture archive holds
    // an image for each (and, in the large game, more).
    static const std::vector<std::string>& TrackTextureNames();
    // Texture names the car model uses (images of MainCar7.bfa).
    static const std::vector<std::string>& CarTextureNames();

    static std::vector<std::uint8_t> MakeTrackBigFile(Size size);
    static std::vector<std::uint8_t> MakeCarModel();
};
