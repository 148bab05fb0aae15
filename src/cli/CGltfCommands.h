#pragma once

#include "CCliContext.h"

// The tool's glTF export: a track's models, with their textures and its
// keep data, as one binary glTF file.
class CGltfCommands {
public:
    // handled is set when cmd is one of these commands.
    static int Run(const std::string& cmd, CCliContext& ctx, bool& handled);
    static const char* Usage();
};
