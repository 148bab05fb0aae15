#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Checks shared by the fuzz targets.
class CFuzzChecks {
public:
    // Installs settings in memory and a discarding output stream,
    // so that messages about damaged input do not flood the run.
    static void Quiet();
    // Aborts (a finding) when the two byte strings differ.
    static void SameBytes(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second,
                          const char* what);
    // Aborts (a finding) when the object trees of two reads differ; names
    // the first line that does.
    static void SameTree(const std::string& first, const std::string& second, const char* what);
    // A folder of this process for files a target writes; removed at exit.
    static const std::string& TempDir();
    // Writes bytes to path (a finding when that fails).
    static void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
    // The file's bytes; empty when it cannot be read.
    static std::vector<std::uint8_t> ReadFile(const std::string& path);
};
