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
    {
        AddRatio(std::move(baseline), std::move(measured), std::move(line));
    }

    // One more ratio printed after the first; realTime compares wall-clock times, for benchmarks whose
    // work runs on threads other than the benchmark's own (a software OpenGL driver).
    void AddRatio(std::string baseline, std::string measured, std::string line, bool realTime = false)
    {
        ratios_.push_back({std::move(baseline), std::move(measured), std::move(line), realTime});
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
                    seen = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime(), median};
            }
        }
    }

    void PrintRatio() const
    {
        for (const Ratio& ratio : ratios_)
        {
            const auto baseline = times_.find(ratio.baseline);
            const auto measured = times_.find(ratio.measured);
            if (baseline == times_.end() || measured == times_.end())
                continue;
            const double from = ratio.realTime ? baseline->second.realTime : baseline->second.time;
            const double to = ratio.realTime ? measured->second.realTime : measured->second.time;
            if (from > 0)
                std::printf(ratio.line.c_str(), from, to, to / from);
        }
    }

private:
    struct Seen
    {
        double time = 0;
        double realTime = 0;
        bool median = false;
    };
    struct Ratio
    {
        std::string baseline;
        std::string measured;
        std::string line;
        bool realTime = false;
    };
    std::vector<Ratio> ratios_;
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
