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

#endif  // NORLEN_BENCH_RATIO_H_
