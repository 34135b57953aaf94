// The benchmark harness of the Windows build, which has no Google Benchmark: each benchmark is
// a function that runs n iterations; the harness grows n until one run lasts long enough,
// repeats every benchmark (interleaved, so that a noisy moment hits all of them alike) and
// prints the time per iteration of each run, then the same ratio lines as the Linux programs.
#ifndef NORLEN_BENCH_MINI_BENCH_H_
#define NORLEN_BENCH_MINI_BENCH_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ratio.h"

namespace minibench {

// Keeps the compiler from dropping a computation whose result nothing reads.
template <class T>
inline void DoNotOptimize(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

class Harness {
 public:
  // fn(n) runs n iterations and returns false when the benchmark cannot go on (it then says why).
  using Body = std::function<bool(uint64_t)>;

  // Options: --repetitions=N (default 5), --min_time=SECONDS (default 0.2), --filter=TEXT (only
  // benchmarks whose name contains it).
  Harness(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      if (std::strncmp(argv[i], "--repetitions=", 14) == 0)
        m_nRepetitions = std::atoi(argv[i] + 14);
      if (std::strncmp(argv[i], "--min_time=", 11) == 0) m_dMinSeconds = std::atof(argv[i] + 11);
      if (std::strncmp(argv[i], "--filter=", 9) == 0) m_filter = argv[i] + 9;
    }
    if (m_nRepetitions < 1) m_nRepetitions = 1;
  }

  void Add(const std::string& name, Body body) {
    if (m_filter.empty() || name.find(m_filter) != std::string::npos) {
      m_benches.push_back({name, std::move(body), {}, false});
    }
  }

  void Run() {
    std::printf("%-56s %14s %12s  (own harness; %d repetitions, %.2f s each)\n", "Benchmark",
                "Time", "Iterations", m_nRepetitions, m_dMinSeconds);
    for (int r = 0; r < m_nRepetitions; ++r) {
      for (Bench& b : m_benches) {
        if (b.bFailed) continue;
        uint64_t n = 0;
        const double ns = Measure(b, &n);
        if (ns < 0) {
          b.bFailed = true;
          std::printf("%-56s ERROR\n", b.name.c_str());
          continue;
        }
        b.ns.push_back(ns);
        std::printf("%-56s %11.1f ns %12llu\n", b.name.c_str(), ns,
                    static_cast<unsigned long long>(n));
        std::fflush(stdout);
      }
    }
  }

  void PrintRatio(const std::string& name, const std::string& baseline, double limit) const {
    PrintRatioLine(name, baseline, Ns(name), Ns(baseline),
                   limit > 0 ? RatioGoal::kTimeAtMost : RatioGoal::kNone, limit);
  }
  void PrintRateRatio(const std::string& name, const std::string& baseline, double atLeast) const {
    PrintRatioLine(name, baseline, Ns(name), Ns(baseline), RatioGoal::kRateAtLeast, atLeast);
  }

 private:
  struct Bench {
    std::string name;
    Body body;
    std::vector<double> ns;
    bool bFailed;
  };

  // ns per iteration of one run of at least the minimum time; -1 when the body gave up.
  double Measure(Bench& b, uint64_t* pIterations) const {
    using Clock = std::chrono::steady_clock;
    uint64_t n = 1;
    for (;;) {
      const auto start = Clock::now();
      if (!b.body(n)) return -1;
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (seconds >= m_dMinSeconds || n >= (uint64_t{1} << 40)) {
        *pIterations = n;
        return seconds * 1e9 / static_cast<double>(n);
      }
      // Aim a little past the minimum; grow at most tenfold from a run too short to trust.
      double dNext = seconds > 0 ? static_cast<double>(n) * m_dMinSeconds * 1.2 / seconds
                                 : static_cast<double>(n) * 10;
      if (dNext > static_cast<double>(n) * 10) dNext = static_cast<double>(n) * 10;
      n = static_cast<uint64_t>(dNext) + 1;
    }
  }

  std::vector<double> Ns(const std::string& name) const {
    for (const Bench& b : m_benches) {
      if (b.name == name) return b.ns;
    }
    return {};
  }

  std::vector<Bench> m_benches;
  int m_nRepetitions = 5;
  double m_dMinSeconds = 0.2;
  std::string m_filter;
};

}  // namespace minibench

#endif  // NORLEN_BENCH_MINI_BENCH_H_
