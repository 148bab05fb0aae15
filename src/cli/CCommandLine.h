#pragma once

#include <string>
#include <vector>

// The program's arguments and standard streams as the tool expects them on
// every system: arguments in UTF-8 (on Windows read from the system's wide
// command line, so that any letters in a path come through), and output
// written byte for byte (no "\r" added before "\n" on Windows).
class CCommandLine {
public:
    // The arguments after the program's name.
    static std::vector<std::string> Arguments(int argc, char** argv);
    // Sets up standard output and standard error; call before any output.
    static void SetUpStreams();
};
