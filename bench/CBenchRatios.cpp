#include "CBenchRatios.h"

#include <cstdio>

namespace {
// Keeps the time per iteration of every benchmark run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

std::vector<CBenchRatios::Ratio>& CBenchRatios::Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

void CBenchRatios::Register(const std::string& label, const std::string& measured, const std::string& baseline)
{
    Ratios().push_back(Ratio{label, measured, baseline});
}

int CBenchRatios::RunAll(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run, same machine):\n");
    for (const Ratio& r : Ratios()) {
        auto m = reporter.times.find(r.measured);
        auto b = reporter.times.find(r.baseline);
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        std::printf("  %-48s %6.2f  (%s / %s)\n", r.label.c_str(), m->second / b->second, r.measured.c_str(),
                    r.baseline.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
