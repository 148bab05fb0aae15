#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Pairs of benchmarks whose ratio the benchmark program prints at the end,
// for example reading a track into objects against reading its bytes.
class CBenchRatios {
public:
    static void Register(const std::string& label, const std::string& measured, const std::string& baseline);
    // Runs every benchmark and prints the ratios of the registered pairs.
    static int RunAll(int argc, char** argv);

private:
    struct Ratio {
        std::string label, measured, baseline;
    };
    static std::vector<Ratio>& Ratios();
};
