#include "CKeepCommands.h"

#include <ostream>

int CKeepCommands::Tree(const std::string& file, CCliContext& ctx)
{
    ctx.err << "error: " << file << ": keep files are not supported yet" << std::endl;
    return kExitFailure;
}

int CKeepCommands::Copy(const std::string& in, const std::string&, CCliContext& ctx) { return Tree(in, ctx); }

int CKeepCommands::Info(const std::string& file, CCliContext& ctx) { return Tree(file, ctx); }

int CKeepCommands::Run(const std::string&, CCliContext&, bool& handled)
{
    handled = false;
    return kExitUsage;
}

const char* CKeepCommands::Usage() { return ""; }
