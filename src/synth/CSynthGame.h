#pragma once

#include "CSynthModels.h"

#include <string>
#include <vector>

// Writes a complete synthetic game directory:
//   Data/BigFiles/Tracks/NAME.bfp        track models
//   Data/BigFiles/Data/NAME_Keep.bfp     keep file
//   Data/BigFiles/Data/NAME_Free.bfp     objects file
//   Data/BFAs/NAME.bfa                   track textures
//   Data/BFAs/MainCar7.bfa               car textures
//   Data/Data/Standard.dam               damage data
//   Data/Cars/MainCar7.m3d               car model
//   Laps/NAME.lap                        a recorded lap
class CSynthGame {
public:
    // Writes the files; false with the reason in error. files receives the
    // paths written.
    static bool Write(const std::string& dir, const std::string& track, CSynthModels::Size size,
                      std::vector<std::string>* files, std::string* error);

    static std::string TrackFile(const std::string& dir, const std::string& track);
    static std::string KeepFile(const std::string& dir, const std::string& track);
    static std::string FreeFile(const std::string& dir, const std::string& track);
    static std::string TrackArchive(const std::string& dir, const std::string& track);
    static std::string CarArchive(const std::string& dir);
    static std::string DamageFile(const std::string& dir);
    static std::string CarModel(const std::string& dir);
    static std::string LapFile(const std::string& dir, const std::string& track);
};
