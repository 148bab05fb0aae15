#pragma once

#include "CCliContext.h"

// The tool's commands for keep files.
class CKeepCommands {
public:
    static int Tree(const std::string& file, CCliContext& ctx);
    static int Copy(const std::string& in, const std::string& out, CCliContext& ctx);
    static int Info(const std::string& file, CCliContext& ctx);
    // Commands of their own (for example export commands); handled is set
    // when cmd is one of them.
    static int Run(const std::string& cmd, CCliContext& ctx, bool& handled);
    // Usage lines of those commands.
    static const char* Usage();
};
