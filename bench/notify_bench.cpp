// The notification path: one notification through the sink (record built, pushed into the
// ring, posted to an emulated window that another thread drains), and one pull, each beside a
// baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "platform/win.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "ratio_reporter.h"

namespace {

// A window on a thread of its own that takes every message out of its queue.
class DrainedWindow {
 public:
  DrainedWindow() {
    m_thread = std::thread([this] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "NorlenBench";
      RegisterClassA(&wc);
      m_hWnd.store(CreateWindowExA(0, "NorlenBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   nullptr, nullptr));
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      }
      DestroyWindow(m_hWnd.load());
    });
    while (m_hWnd.load() == nullptr) std::this_thread::yield();
  }
  ~DrainedWindow() {
    PostMessageA(m_hWnd.load(), WM_QUIT, 0, 0);
    m_thread.join();
  }
  HWND Handle() const { return m_hWnd.load(); }

 private:
  std::atomic<HWND> m_hWnd{nullptr};
  std::thread m_thread;
};

DrainedWindow* g_pWindow = nullptr;
CMsgNotifySink* g_pSink = nullptr;
CQueryStore* g_pQueries = nullptr;  // what every sink completes requests through (none come)

struct alignas(64) Baseline {
  std::mutex mutex;
  NotifyRecord ring[64];
  unsigned nWrite = 0;
};
Baseline g_baseline;

void BM_Baseline_CopyRecordUnderLock(benchmark::State& state) {
  NotifyRecord record;
  std::memset(&record, 1, sizeof(record));
  for (auto _ : state) {
    benchmark::DoNotOptimize(&record);
    std::lock_guard<std::mutex> lock(g_baseline.mutex);
    std::memcpy(&g_baseline.ring[g_baseline.nWrite++ & 63], &record, sizeof(record));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Baseline_CopyRecordUnderLock);

void BM_Notification(benchmark::State& state) {
  const CString id("IDENT");
  const CString key("SOME-KEY");
  int nValue = 0;
  for (auto _ : state) g_pSink->OnNotify1(id, key, ++nValue);
}
BENCHMARK(BM_Notification)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// The library's own part of a notification: the window belongs to the benchmark's thread and
// its queue is emptied outside the timed region, so no thread wakes another.
void BM_NotificationOwnQueue(benchmark::State& state) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "NorlenBenchOwn";
  RegisterClassA(&wc);
  HWND hWnd = CreateWindowExA(0, "NorlenBenchOwn", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
  CMsgNotifySink sink(g_pQueries);
  sink.Init(hWnd);
  const CString id("IDENT");
  const CString key("SOME-KEY");
  int nValue = 0;
  for (auto _ : state) {
    sink.OnNotify1(id, key, ++nValue);
    if ((nValue & 4095) == 0) {
      state.PauseTiming();
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
      state.ResumeTiming();
    }
  }
  sink.ReleaseRing();
  DestroyWindow(hWnd);
}
BENCHMARK(BM_NotificationOwnQueue);

void BM_Baseline_Copy284(benchmark::State& state) {
  unsigned char source[284];
  unsigned char target[NORLEN_PAYLOAD_CAPACITY];
  std::memset(source, 2, sizeof(source));
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    std::memcpy(target, source, sizeof(source));
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Baseline_Copy284);

void BM_Pull284(benchmark::State& state) {
  g_pSink->OnNotify0(CString("a text"), CString("KEY"), 1, 2);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  for (auto _ : state) {
    g_pSink->GetNotify(0, buffer, &nKind);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Pull284);

// One kind-10 text stored while nHeld untaken texts are held: below the cap the new text is
// taken again at once, at the cap storing it frees the oldest, so the table keeps its size. The
// window refuses every post, so only the table's own work is timed; it must not grow with nHeld.
void BM_StoreText(benchmark::State& state) {
  CMsgNotifySink sink(g_pQueries);
  sink.Init(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002)));
  const CString text("NEWS DEMO:ALPHA close market range");
  const int nHeld = static_cast<int>(state.range(0));
  for (int i = 0; i < nHeld; ++i) sink.OnTextNotify(0, 0, text);
  int nId = nHeld;
  unsigned char buffer[64];
  for (auto _ : state) {
    sink.OnTextNotify(0, 0, text);
    ++nId;
    if (nHeld < CMsgNotifySink::kMaxTexts) sink.TakeText(nId, buffer, sizeof(buffer));
  }
  sink.ReleaseRing();
}
BENCHMARK(BM_StoreText)
    ->Arg(0)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(NORLEN_MAX_TEXTS - 1)
    ->Arg(NORLEN_MAX_TEXTS);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  DrainedWindow window;
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries(&cookies, &log);
  g_pQueries = &queries;
  CMsgNotifySink sink(&queries);
  sink.Init(window.Handle());
  g_pWindow = &window;
  g_pSink = &sink;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string baseline = "BM_Baseline_CopyRecordUnderLock";
  reporter.PrintRatio("BM_NotificationOwnQueue", baseline, 3.0);
  reporter.PrintRatio("BM_Notification/real_time/threads:1", baseline, 3.0);
  reporter.PrintRatio("BM_Notification/real_time/threads:2", baseline, 3.0);
  reporter.PrintRatio("BM_Notification/real_time/threads:4", baseline, 3.0);
  reporter.PrintRatio("BM_Pull284", "BM_Baseline_Copy284", 2.0);
  // A full table costs about what a nearly empty one does.
  const std::string emptyTable = "BM_StoreText/1";
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS - 1), emptyTable, 2.0);
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS), emptyTable, 2.0);
  sink.ReleaseRing();
  benchmark::Shutdown();
  return 0;
}
