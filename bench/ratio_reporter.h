// The console table of a benchmark program, then the CPU time of one benchmark over another's (the medians
// when the run repeats), for programs whose goal is such a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // line: a printf format taking the baseline's time, the measured time (both in the benchmarks' unit)
    // and their ratio.
    RatioReporter(std::string baseline, std::string measured, std::string line)
        : baseline_(std::move(baseline)), measured_(std::move(measured)), line_(std::move(line))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
            {
                auto& seen = times_[run.run_name.function_name];
                if (median || !seen.median)
                    seen = {run.GetAdjustedCPUTime(), median};
            }
        }
    }

    void PrintRatio() const
    {
        const auto baseline = times_.find(baseline_);
        const auto measured = times_.find(measured_);
        if (baseline == times_.end() || measured == times_.end() || baseline->second.time <= 0)
            return;
        std::printf(line_.c_str(), baseline->second.time, measured->second.time,
                    measured->second.time / baseline->second.time);
    }

private:
    struct Seen
    {
        double time = 0;
        bool median = false;
    };
    std::string baseline_;
    std::string measured_;
    std::string line_;
    std::map<std::string, Seen> times_;
};

// The main of such a program.
inline int RunWithRatio(int argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
