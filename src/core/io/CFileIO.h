#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole-file reading and safe whole-file writing.
class CFileIO {
public:
    // Reads the whole file; false with a reason in error when it cannot.
    static bool ReadAll(const std::string& path, std::vector<std::uint8_t>& data, std::string* error = nullptr);

    // Writes data to a temporary file in the target's folder and renames it
    // over the target only when everything was written and flushed to disk.
    // On failure the target is untouched and no temporary file is left.
    static bool WriteAtomic(const std::string& path, const std::vector<std::uint8_t>& data,
                            std::string* error = nullptr);

    static bool Exists(const std::string& path);
};
