#pragma once

#include <string>
#include <vector>

// Runs a program as a process of its own, its output thrown away, and
// waits for it: what a user pays for a command, start-up included.
class CBenchProcess {
public:
    // False when the program could not be started or did not exit with 0.
    static bool Run(const std::vector<std::string>& argv);
    // The zelka tool built with these benchmarks.
    static std::string Zelka();
};
