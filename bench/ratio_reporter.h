// A console reporter that also keeps each benchmark's time per iteration, one value per
// repetition (--benchmark_repetitions), so that a benchmark program can print its ratios to a
// baseline measured in the same run.
#ifndef NORLEN_BENCH_RATIO_REPORTER_H_
#define NORLEN_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratio.h"

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads as plain text.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      m_nsPerIteration[run.benchmark_name()].push_back(run.GetAdjustedRealTime() *
                                                       TimeUnitMultiplier(benchmark::kNanosecond) /
                                                       TimeUnitMultiplier(run.time_unit));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Times per iteration in ns of a benchmark by its full name, one per repetition.
  std::vector<double> Ns(const std::string& name) const {
    auto it = m_nsPerIteration.find(name);
    return it == m_nsPerIteration.end() ? std::vector<double>() : it->second;
  }

  // Time ratio; a limit of 0 prints no goal.
  void PrintRatio(const std::string& name, const std::string& baseline, double limit) const {
    PrintRatioLine(name, baseline, Ns(name), Ns(baseline),
                   limit > 0 ? RatioGoal::kTimeAtMost : RatioGoal::kNone, limit);
  }

  // Throughput ratio (the baseline's time over the benchmark's), at least atLeast.
  void PrintRateRatio(const std::string& name, const std::string& baseline, double atLeast) const {
    PrintRatioLine(name, baseline, Ns(name), Ns(baseline), RatioGoal::kRateAtLeast, atLeast);
  }

 private:
  static double TimeUnitMultiplier(benchmark::TimeUnit unit) {
    return benchmark::GetTimeUnitMultiplier(unit);
  }
  std::map<std::string, std::vector<double>> m_nsPerIteration;
};

#endif  // NORLEN_BENCH_RATIO_REPORTER_H_
