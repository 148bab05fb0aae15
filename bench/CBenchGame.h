#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The large synthetic game directory the benchmarks work on, generated once
// per run into a temporary folder.
class CBenchGame {
public:
    static const std::string& Dir();
    static std::string TrackFile();
    static std::string KeepFile();
    static std::string Scratch(const std::string& name);
    // Reads the whole of path into buffer with the kernel's read (a single
    // pass at memory speed, the least any reader pays); the bytes read.
    // buffer is one byte longer than the file, so the end is seen at once.
    static std::size_t PlainRead(const std::string& path, std::vector<std::uint8_t>& buffer);
};
