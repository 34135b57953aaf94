// A console reporter that also keeps each benchmark's time per iteration, so that a benchmark
// program can print its ratios to a baseline measured in the same run.
#ifndef NORLEN_BENCH_RATIO_REPORTER_H_
#define NORLEN_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) {
        m_nsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                 TimeUnitMultiplier(benchmark::kNanosecond) /
                                                 TimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Time per iteration in ns of a benchmark by its full name, or 0 when it did not run.
  double Ns(const std::string& name) const {
    auto it = m_nsPerIteration.find(name);
    return it == m_nsPerIteration.end() ? 0.0 : it->second;
  }

  // Prints "name: ratio x baseline (goal: at most limit x)"; a limit of 0 prints no goal.
  void PrintRatio(const std::string& name, const std::string& baseline, double limit) const {
    const double a = Ns(name);
    const double b = Ns(baseline);
    if (a <= 0 || b <= 0) return;
    if (limit <= 0) {
      std::printf("ratio %-48s %6.2f x %s\n", name.c_str(), a / b, baseline.c_str());
      return;
    }
    std::printf("ratio %-48s %6.2f x %s (goal: at most %.1f x)%s\n", name.c_str(), a / b,
                baseline.c_str(), limit, a / b <= limit ? "" : "  <-- over the goal");
  }

 private:
  static double TimeUnitMultiplier(benchmark::TimeUnit unit) {
    return benchmark::GetTimeUnitMultiplier(unit);
  }
  std::map<std::string, double> m_nsPerIteration;
};

#endif  // NORLEN_BENCH_RATIO_REPORTER_H_
