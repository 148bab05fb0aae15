#pragma once

#include "CCliContext.h"

// tree, copy and info of big files and bare models.
class CBigFileCommands {
public:
    static int Tree(const std::string& file, CCliContext& ctx);
    static int Copy(const std::string& in, const std::string& out, CCliContext& ctx);
    static int Info(const std::string& file, CCliContext& ctx);
};
