// A console reporter that also keeps the CPU time of each benchmark (the median when the run repeats), so
// that a benchmark program can print the ratio of two of them after the usual table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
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

    // The times of the base and the compared benchmark, when both ran and the base took any time.
    std::optional<std::pair<double, double>> Times(const std::string& base, const std::string& compared) const
    {
        const auto first = times_.find(base);
        const auto second = times_.find(compared);
        if (first == times_.end() || second == times_.end() || first->second.time <= 0)
            return std::nullopt;
        return std::make_pair(first->second.time, second->second.time);
    }

private:
    struct Seen
    {
        double time = 0;
        bool median = false;
    };
    std::map<std::string, Seen> times_;
};

// The benchmarks of the program, reported through the reporter, then print(reporter).
template <class Print> int RunWithRatio(int argc, char** argv, Print print)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print(reporter);
    benchmark::Shutdown();
    return 0;
}
