// A query as a client sees it: QZMQuery, the stand-in's answer on its own thread, the
// WM_QZREQNOTIFY through the window, QZMGetInterfaceQuery, GetRecords and QZMRelease, one at a
// time. The baseline is the same message round trip without a query: a library thread posts
// to the window and the client pumps it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "norlen.h"
#include "plexom_sim.h"
#include "ratio_reporter.h"

namespace {

HWND g_hWnd = nullptr;
unsigned long g_nLastCookie = 0;

LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage == WM_QZREQNOTIFY) {
    g_nLastCookie = static_cast<unsigned long>(lParam);
    return 0;
  }
  if (nMessage == WM_QZNOTIFY) return 0;
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

void PumpOne(UINT nMessage) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
    if (msg.message == nMessage) return;
  }
}

void BM_Baseline_NotificationRoundTrip(benchmark::State& state) {
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  for (auto _ : state) {
    PlexomSim_Notify(1, "ID", 2, "KEY", 3, nullptr, 0, 1, 0);
    PumpOne(WM_QZNOTIFY);
    QZMGetNotify(0, buffer, &nKind);
  }
}
BENCHMARK(BM_Baseline_NotificationRoundTrip)->UseRealTime();

void BM_QueryRoundTrip(benchmark::State& state) {
  MSGParamQuery q;
  std::memset(&q, 0, sizeof(q));
  std::strcpy(q.BID, "BENCH");
  std::strcpy(q.Key, "ROUNDTRIP");
  q.TradeDate = 20261222;
  q.ResetSeed = 1;
  q.RecCount = static_cast<int32_t>(state.range(0));
  std::vector<unsigned char> records(static_cast<std::size_t>(16 * state.range(0)));
  for (auto _ : state) {
    unsigned long cookie = 0;
    QZMQuery(&q, &cookie);
    do {
      PumpOne(WM_QZREQNOTIFY);
    } while (g_nLastCookie != cookie);
    IMSGData* pData = nullptr;
    if (QZMGetInterfaceQuery(cookie, &pData) == 1) {
      pData->GetRecords(records.data(), static_cast<unsigned long>(records.size()));
    }
    QZMRelease(cookie);
  }
  state.counters["queries/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueryRoundTrip)->Arg(1)->Arg(100)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = "NorlenRoundTrip";
  RegisterClassA(&wc);
  g_hWnd = CreateWindowExA(0, "NorlenRoundTrip", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  if (QZMInit(g_hWnd, 0, "bench", nullptr) != 1) return 1;
  PlexomSim_Reset();  // no feed: only what the benchmark asks for
  PlexomSim_SetAnswerDelay(0);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_QueryRoundTrip/1/real_time",
                      "BM_Baseline_NotificationRoundTrip/real_time", 0);
  QZMFini();
  DestroyWindow(g_hWnd);
  benchmark::Shutdown();
  return 0;
}
