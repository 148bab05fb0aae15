#include "CArchiveCommands.h"

#include <ostream>

int CArchiveCommands::Tree(const std::string& file, CCliContext& ctx)
{
    ctx.err << "error: " << file << ": texture archives, lap files and damage files are not supported yet" << std::endl;
    return kExitFailure;
}

int CArchiveCommands::Copy(const std::string& in, const std::string&, CCliContext& ctx) { return Tree(in, ctx); }

int CArchiveCommands::Info(const std::string& file, CCliContext& ctx) { return Tree(file, ctx); }

int CArchiveCommands::Run(const std::string&, CCliContext&, bool& handled)
{
    handled = false;
    return kExitUsage;
}

const char* CArchiveCommands::Usage() { return ""; }
