// The ratio lines that every benchmark program prints, with or without Google Benchmark: a
// benchmark's time per iteration over a baseline's, measured in the same process. With several
// repetitions each repetition's pair gives one ratio; the line shows their median and range.
#ifndef NORLEN_BENCH_RATIO_H_
#define NORLEN_BENCH_RATIO_H_

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum class RatioGoal {
  kNone,        // reported only
  kTimeAtMost,  // the benchmark's time is at most limit x the baseline's
  kRateAtLeast  // the benchmark's throughput is at least limit x the baseline's
};

// Prints "ratio NAME  median x BASELINE [min-max over n] (goal ...)". For kRateAtLeast the
// ratio is the baseline's time over the benchmark's (a throughput ratio); otherwise the
// benchmark's time over the baseline's. Prints nothing when either did not run.
inline void PrintRatioLine(const std::string& name, const std::string& baseline,
                           const std::vector<double>& ns, const std::vector<double>& nsBaseline,
                           RatioGoal goal, double limit) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ns.size() && i < nsBaseline.size(); ++i) {
    if (ns[i] <= 0 || nsBaseline[i] <= 0) continue;
    ratios.push_back(goal == RatioGoal::kRateAtLeast ? nsBaseline[i] / ns[i]
                                                     : ns[i] / nsBaseline[i]);
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  const double median = n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  char spread[64] = "";
  if (n > 1)
    std::snprintf(spread, sizeof(spread), " [%.2f-%.2f, %zu runs]", ratios[0], ratios[n - 1], n);
  const char* pszWhat = goal == RatioGoal::kRateAtLeast ? "rate" : "ratio";
  std::string verdict;
  if (goal == RatioGoal::kTimeAtMost) {
    char sz[96];
    std::snprintf(sz, sizeof(sz), " (goal: at most %.2f x)%s", limit,
                  median <= limit ? "" : "  <-- over the goal");
    verdict = sz;
  } else if (goal == RatioGoal::kRateAtLeast) {
    char sz[96];
    std::snprintf(sz, sizeof(sz), " (goal: at least %.2f x)%s", limit,
                  median >= limit ? "" : "  <-- under the goal");
    verdict = sz;
  }
  std::printf("%-5s %-48s %6.2f x %s%s%s\n", pszWhat, name.c_str(), median, baseline.c_str(),
              spread, verdict.c_str());
  std::fflush(stdout);
}

// For goals given in time rather than as a ratio. With a baseline, prints "over NAME  median ns
// more than BASELINE [min-max]" (each repetition's difference); without one (empty), prints
// "time NAME  median us [min-max]". limitNs > 0 adds the goal. Prints nothing when a benchmark
// did not run.
inline void PrintTimeLine(const std::string& name, const std::string& baseline,
                          const std::vector<double>& ns, const std::vector<double>& nsBaseline,
                          double limitNs) {
  std::vector<double> values;
  for (std::size_t i = 0; i < ns.size(); ++i) {
    if (!baseline.empty() && i >= nsBaseline.size()) break;
    values.push_back(baseline.empty() ? ns[i] : ns[i] - nsBaseline[i]);
  }
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  const bool bOver = baseline.empty();
  const double scale = bOver ? 1000.0 : 1.0;  // us for times, ns for differences
  const char* pszUnit = bOver ? "us" : "ns";
  char spread[64] = "";
  if (n > 1) {
    std::snprintf(spread, sizeof(spread), " [%.1f-%.1f, %zu runs]", values[0] / scale,
                  values[n - 1] / scale, n);
  }
  char goal[96] = "";
  if (limitNs > 0) {
    std::snprintf(goal, sizeof(goal), " (goal: at most %.1f %s)%s", limitNs / scale, pszUnit,
                  median <= limitNs ? "" : "  <-- over the goal");
  }
  if (bOver) {
    std::printf("time  %-48s %8.1f %s%s%s\n", name.c_str(), median / scale, pszUnit, spread, goal);
  } else {
    std::printf("over  %-48s %8.1f %s more than %s%s%s\n", name.c_str(), median, pszUnit,
                baseline.c_str(), spread, goal);
  }
  std::fflush(stdout);
}

#endif  // NORLEN_BENCH_RATIO_H_
