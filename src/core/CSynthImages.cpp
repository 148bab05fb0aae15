/*
 * Each synthetic-image maker returns an empty byte vector, whatever size it is given.
 */
#include "CSynthImages.h"

std::vector<std::uint8_t> CSynthImages::MakeTrackArchive(CSynthModels::Size) { return {}; }

std::vector<std::uint8_t> CSynthImages::MakeCarArchive() { return {}; }

std::vector<std::uint8_t> CSynthImages::MakeDamageFile() { return {}; }

std::vector<std::uint8_t> CSynthImages::MakeLapFile() { return {}; }
