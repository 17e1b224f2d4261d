#ifndef BENCH_SUPPORT_RATIOREPORT_H
#define BENCH_SUPPORT_RATIOREPORT_H

// The console report of a benchmark binary whose goals are rates beside a
// floor: after the usual table it prints, for each goal, the real time per
// iteration of both sides, the ratio of the side's rate to the floor's (the
// floor's time over the side's) and the goal, with "below goal" where the
// ratio falls short. Both sides must do the same work per iteration.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

/// One goal: the benchmark `side` runs at least `atLeast` times the rate of
/// `floor` (full benchmark names, as the table prints them); an `atLeast` of
/// 0 shows the ratio without a goal.
struct RateGoal
{
    std::string side;
    std::string floor;
    double atLeast;
};

class RatioReport : public benchmark::ConsoleReporter
{
public:
    explicit RatioReport(std::vector<RateGoal> goals) : goals_(std::move(goals)) {}

    void ReportRuns(std::vector<Run> const& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred)
                continue;
            double const seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string const name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = seconds;
            else if (run.run_type == Run::RT_Iteration)
                seconds_[name] = seconds;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        for (auto const& [name, seconds] : medians_)
            seconds_[name] = seconds;
        std::printf("\n%-44s %-28s %10s %10s %7s %6s\n", "side", "floor", "side us", "floor us", "ratio", "goal");
        for (RateGoal const& goal : goals_) {
            auto const side = seconds_.find(goal.side);
            auto const floor = seconds_.find(goal.floor);
            if (side == seconds_.end() || floor == seconds_.end() || side->second <= 0)
                continue;
            double const ratio = floor->second / side->second;
            std::printf("%-44s %-28s %10.1f %10.1f %7.3f ", goal.side.c_str(), goal.floor.c_str(), side->second * 1e6,
                        floor->second * 1e6, ratio);
            if (goal.atLeast > 0)
                std::printf("%6.2f%s\n", goal.atLeast, ratio < goal.atLeast ? "  below goal" : "");
            else
                std::printf("%6s\n", "-");
        }
        std::fflush(stdout);
    }

private:
    std::vector<RateGoal> goals_;
    /// Seconds per iteration by run name: the last repetition's, or the
    /// median of the repetitions when they were aggregated.
    std::map<std::string, double> seconds_;
    std::map<std::string, double> medians_;
};

}  // namespace bench_support

#endif
