/*
 * Both keep-file makers return an empty byte vector.
 */
#include "CSynthKeep.h"

std::vector<std::uint8_t> CSynthKeep::MakeKeepFile(CSynthModels::Size) { return {}; }

std::vector<std::uint8_t> CSynthKeep::MakeFreeFile() { return {}; }
