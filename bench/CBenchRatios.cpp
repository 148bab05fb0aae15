/*
 * Runs every benchmark through a reporter that records each run by name, then prints the ratio of
 * measured to baseline for each registered pair. CollectingReporter still prints the usual console
 * table while it fills maps keyed by base name. RunAll looks each registered pair up in those maps
 * after the run. Registration must happen before RunAll, and a pair whose names never ran is
 * skipped without notice.
 */
#include "CBenchRatios.h"

#include <cstdio>

namespace {
// The name a benchmark was registered with, without the options that the
// run adds to it ("/min_time:2.000", "/real_time").
std::string BaseName(std::string name)
{
    // Example: "X/min_time:2.000/real_time" first loses "/min_time:2.000" up to the next slash,
    // giving "X/real_time". The second option then finds no later slash and erases to the end,
    // giving "X".
    for (const char* option : {"/min_time:", "/real_time"}) {
        const std::size_t at = name.find(option);
        if (at != std::string::npos) {
            const std::size_t end = name.find('/', at + 1);
            name.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
    }
    return name;
}

// Keeps the wall and processor time per iteration of every benchmark run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                times[BaseName(r.benchmark_name())] = r.GetAdjustedRealTime();
                cpuTimes[BaseName(r.benchmark_name())] = r.GetAdjustedCPUTime();
                auto peak = r.counters.find("peak_MiB");
                if (peak != r.counters.end())
                    peaks[BaseName(r.benchmark_name())] = peak->second.value;
            }
        // Forwarding to ConsoleReporter keeps the normal console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
    std::map<std::string, double> peaks; // counter peak_MiB, where reported
};
} // namespace

std::vector<CBenchRatios::Ratio>& CBenchRatios::Ratios()
{
    // Function-local static, so Register calls from other files' static initializers find the
    // vector already built, whatever the initialization order.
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
    // Returns 1 when arguments remain that Initialize did not consume.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run, same machine; wall time, and processor time of this process):\n");
    for (const Ratio& r : Ratios()) {
        auto m = reporter.times.find(r.measured);
        auto b = reporter.times.find(r.baseline);
        // Requiring a positive baseline time prevents division by zero.
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        // operator[] yields 0 for a missing name, which fails the 10% test below. Example: wall
        // 100 ms with processor 5 ms gives 5 < 10, so only the wall ratio is printed.
        const double cm = reporter.cpuTimes[r.measured], cb = reporter.cpuTimes[r.baseline];
        // Benchmarks that wait for other processes spend their time there:
        // their processor time says nothing.
        if (cm > 0.1 * m->second && cb > 0.1 * b->second)
            std::printf("  %-48s %7.3f  cpu %7.3f  (%s / %s)\n", r.label.c_str(), m->second / b->second, cm / cb,
                        r.measured.c_str(), r.baseline.c_str());
        else
            std::printf("  %-48s %7.3f  (%s / %s)\n", r.label.c_str(), m->second / b->second, r.measured.c_str(),
                        r.baseline.c_str());
        // Peak memory, where both report it.
        auto pm = reporter.peaks.find(r.measured), pb = reporter.peaks.find(r.baseline);
        // Printed only when both peaks are positive. Example: 30.0 and 12.0 MiB print 2.500.
        if (pm != reporter.peaks.end() && pb != reporter.peaks.end() && pm->second > 0 && pb->second > 0)
            std::printf("  %-48s %7.3f  peak memory (%.1f / %.1f MiB)\n", "", pm->second / pb->second, pm->second,
                        pb->second);
    }
    // Shutdown comes after the ratios are printed.
    benchmark::Shutdown();
    return 0;
}
