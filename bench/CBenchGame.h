#pragma once

#include <string>

// The large synthetic game directory the benchmarks work on, generated once
// per run into a temporary folder.
class CBenchGame {
public:
    static const std::string& Dir();
    static std::string TrackFile();
    static std::string KeepFile();
    static std::string Scratch(const std::string& name);
};
