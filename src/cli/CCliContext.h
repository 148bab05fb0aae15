#pragma once

#include "CObject.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// What every command of the tool gets: its arguments and the streams.
struct CCliContext {
    std::vector<std::string> args; // after the command name
    std::ostream& out;
    std::ostream& err;
    // Objects that live until the process ends. A big track is hundreds of
    // thousands of objects; the tool leaves them to the end of the process
    // rather than freeing them one by one just before it exits.
    std::vector<std::unique_ptr<CObject>> keepUntilExit;
};

// Exit codes of the tool.
enum CliExit { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };
