#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// What every command of the tool gets: its arguments and the streams.
struct CCliContext {
    std::vector<std::string> args; // after the command name
    std::ostream& out;
    std::ostream& err;
};

// Exit codes of the tool.
enum CliExit { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };
