// The first QZMQuery after a restart (QZMFini, QZMInit) while N results of the earlier run are
// still held: cookies start again at 1, and the new query's cookie skips every cookie that is
// outstanding or names a stored result. Beside the same with none held, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "norlen.h"
#include "plexom_sim.h"
#include "ratio_reporter.h"

namespace {

HWND g_hWnd = nullptr;
int g_nHeld = 0;  // results held by earlier runs, cookies 1 .. g_nHeld

MSGParamQuery Query() {
  MSGParamQuery q;
  std::memset(&q, 0, sizeof(q));
  std::strcpy(q.BID, "BENCH");
  std::strcpy(q.Key, "RESTART");
  q.TradeDate = 20261222;
  q.ResetSeed = 1;
  q.RecCount = 1;
  return q;
}

void Restart() {
  QZMFini();
  QZMInit(g_hWnd, 0, "bench", nullptr);
  PlexomSim_Reset();  // no feed and no answers: only the query is sent
}

// Answers the query of the cookie; the result is never released and the cookie stays
// outstanding.
void HoldAnswer(unsigned long cookie) {
  static const unsigned char kAnswer[41] = {};
  PlexomSim_Complete(cookie, 0, 1, kAnswer, sizeof(kAnswer));
  ++g_nHeld;
}

// Holds results until at least N are held.
void HoldUpTo(int nHeld) {
  MSGParamQuery q = Query();
  while (g_nHeld < nHeld) {
    unsigned long cookie = 0;
    QZMQuery(&q, &cookie);
    HoldAnswer(cookie);
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void BM_FirstQueryAfterRestart(benchmark::State& state) {
  HoldUpTo(static_cast<int>(state.range(0)));
  MSGParamQuery q = Query();
  for (auto _ : state) {
    state.PauseTiming();
    Restart();
    state.ResumeTiming();
    unsigned long cookie = 0;
    const auto start = std::chrono::steady_clock::now();
    QZMQuery(&q, &cookie);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    // Held cookies are 1 .. g_nHeld, so the new one comes right after them.
    if (cookie != static_cast<unsigned long>(g_nHeld) + 1) {
      state.SkipWithError("the new cookie is not the first free one");
      break;
    }
    state.PauseTiming();
    HoldAnswer(cookie);  // held too, so that the held cookies stay one run
    state.ResumeTiming();
  }
}
// Increasing counts: each one adds to what the earlier ones hold (and each query timed is held
// afterwards, 50 more per count).
BENCHMARK(BM_FirstQueryAfterRestart)
    ->Arg(0)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "NorlenRestartBench";
  RegisterClassA(&wc);
  g_hWnd = CreateWindowExA(0, "NorlenRestartBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           nullptr, nullptr);
  if (QZMInit(g_hWnd, 0, "bench", nullptr) != 1) return 1;
  PlexomSim_Reset();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_FirstQueryAfterRestart/50000/iterations:50/manual_time",
                      "BM_FirstQueryAfterRestart/0/iterations:50/manual_time", 0);
  const std::string held = "BM_FirstQueryAfterRestart/50000/iterations:50/manual_time";
  PrintTimeLine(held, "", reporter.Ns(held), {}, 1e6);
  QZMFini();
  DestroyWindow(g_hWnd);
  benchmark::Shutdown();
  return 0;
}
