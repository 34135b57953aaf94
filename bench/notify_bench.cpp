// The notification path: one notification through the sink (record built, pushed into the
// ring, posted to an emulated window), its throughput to a window that another thread pumps
// beside a bare post's, one pull, and storing a text, each beside a baseline measured in the
// same run.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "counters/counters.h"
#include "flow_window.h"
#include "message_window.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "notify_cases.h"
#include "platform/win.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "ratio_reporter.h"

namespace {

// Messages per iteration of the cross-thread benchmarks: many times the flow window, so that
// starting and draining are a small part of it.
constexpr uint64_t kBatch = 1 << 16;

CFlowWindow* g_pWindow = nullptr;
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

// A bare PostMessageA of WM_QZNOTIFY from range(0) threads to the pumped window.
void BM_BarePostCrossThread(benchmark::State& state) {
  const int nThreads = static_cast<int>(state.range(0));
  const HWND hWnd = g_pWindow->Handle();
  for (auto _ : state) {
    if (!g_pWindow->Run(nThreads, kBatch / nThreads, [hWnd](int nThread) {
          return PostMessageA(hWnd, WM_QZNOTIFY, 1, nThread) != FALSE;
        })) {
      state.SkipWithError("a post failed or never arrived");
      break;
    }
  }
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePostCrossThread)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// The same through the sink: one kind-1 notification each, as the messaging library's threads
// deliver them.
void BM_NotificationCrossThread(benchmark::State& state) {
  const int nThreads = static_cast<int>(state.range(0));
  const CString id("IDENT");
  const CString key("SOME-KEY");
  const uint64_t nFailedBefore = NorlenCounters().m_nPostsFailed.load();
  for (auto _ : state) {
    if (!g_pWindow->Run(nThreads, kBatch / nThreads, [&](int nThread) {
          g_pSink->OnNotify1(id, key, nThread);
          return true;
        })) {
      state.SkipWithError("a notification never arrived");
      break;
    }
  }
  if (NorlenCounters().m_nPostsFailed.load() != nFailedBefore) {
    state.SkipWithError("a notification's post failed");
  }
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NotificationCrossThread)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// The library's own part of a notification: the window belongs to the benchmark's thread and
// its queue is emptied outside the timed region, so no thread wakes another.
void BM_NotificationOwnQueue(benchmark::State& state) {
  MessageWindow window(nullptr);
  CTextIds textIds;
  CMsgNotifySink sink(g_pQueries, &textIds);
  sink.Init(window.Handle());
  const CString id("IDENT");
  const CString key("SOME-KEY");
  int nValue = 0;
  for (auto _ : state) {
    sink.OnNotify1(id, key, ++nValue);
    if ((nValue & 4095) == 0) {
      state.PauseTiming();
      window.Pump(INT_MAX);  // empties the queue; the messages go nowhere
      state.ResumeTiming();
    }
  }
  sink.ReleaseRing();
}
BENCHMARK(BM_NotificationOwnQueue);

// A bare post of the same message to a window of the benchmark's thread, its queue emptied as
// above: what BM_NotificationOwnQueue costs beyond it is the sink's own work per notification.
void BM_BarePostOwnQueue(benchmark::State& state) {
  MessageWindow window(nullptr);
  const HWND hWnd = window.Handle();
  int nValue = 0;
  for (auto _ : state) {
    if (!PostMessageA(hWnd, WM_QZNOTIFY, 1, ++nValue)) {
      state.SkipWithError("a post failed");
      break;
    }
    if ((nValue & 4095) == 0) {
      state.PauseTiming();
      window.Pump(INT_MAX);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_BarePostOwnQueue);

void BM_Baseline_Copy284(benchmark::State& state) {
  unsigned char source[NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES)];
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

// Pulls the slot that a kind-0 notification's post named, a 284-byte record, again and again.
void BM_Pull284(benchmark::State& state) {
  MessageWindow window(nullptr);
  CTextIds textIds;
  CMsgNotifySink sink(g_pQueries, &textIds);
  sink.Init(window.Handle());
  int nSlot = -1;
  if (!PostTextValues(sink, window.Handle(), &nSlot)) {
    state.SkipWithError("no kind-0 notification was posted");
    sink.ReleaseRing();
    return;
  }
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = -1;
  for (auto _ : state) {
    sink.GetNotify(nSlot, buffer, &nKind);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  if (nKind != NORLEN_KIND_TEXT_VALUES) state.SkipWithError("the pull returned another kind");
  sink.ReleaseRing();
}
BENCHMARK(BM_Pull284);

// One kind-10 text stored while nHeld untaken texts are held: below the cap the new text is
// taken again at once, at the cap storing it frees the oldest, so the table keeps its size. The
// window refuses every post, so only the table's own work is timed; it must not grow with nHeld.
void BM_StoreText(benchmark::State& state) {
  CTextIds textIds;
  CMsgNotifySink sink(g_pQueries, &textIds);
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

std::vector<double> PerMessage(std::vector<double> ns) {
  for (double& d : ns) d /= static_cast<double>(kBatch);
  return ns;
}

// Prints the ceiling as a ratio line: per repetition, a posting thread's time per bare post
// (nThreads x the time per message of all of them) over that time plus the sink's own work
// (ownQueue - bareOwnQueue).
void PrintCeiling(const std::string& name, const std::string& bare, int nThreads,
                  const std::vector<double>& bareEach, const std::vector<double>& ownQueue,
                  const std::vector<double>& bareOwnQueue) {
  std::vector<double> perThread;
  std::vector<double> withWork;
  for (std::size_t i = 0; i < bareEach.size() && i < ownQueue.size() && i < bareOwnQueue.size();
       ++i) {
    perThread.push_back(bareEach[i] * nThreads);
    withWork.push_back(perThread.back() + ownQueue[i] - bareOwnQueue[i]);
  }
  PrintRatioLine("ceiling of " + name, bare + " + the sink's own work", perThread, withWork,
                 RatioGoal::kNone, 0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CFlowWindow window;
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries(&cookies, &log);
  g_pQueries = &queries;
  CTextIds textIds;
  CMsgNotifySink sink(&queries, &textIds);
  sink.Init(window.Handle());
  g_pWindow = &window;
  g_pSink = &sink;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string baseline = "BM_Baseline_CopyRecordUnderLock";
  reporter.PrintRatio("BM_NotificationOwnQueue", baseline, 3.0);
  // The sink's own work per notification: the record, the ring and the counters.
  const std::vector<double> ownQueue = reporter.Ns("BM_NotificationOwnQueue");
  const std::vector<double> bareOwnQueue = reporter.Ns("BM_BarePostOwnQueue");
  PrintTimeLine("BM_NotificationOwnQueue", "BM_BarePostOwnQueue", ownQueue, bareOwnQueue, 0);
  for (const char* pszThreads : {"1", "2", "4"}) {
    const std::string notification =
        std::string("BM_NotificationCrossThread/") + pszThreads + "/real_time";
    const std::string bare = std::string("BM_BarePostCrossThread/") + pszThreads + "/real_time";
    PrintRatioLine(bare + " (each)", baseline, PerMessage(reporter.Ns(bare)), reporter.Ns(baseline),
                   RatioGoal::kNone, 0);
    PrintRatioLine(notification + " (each)", baseline, PerMessage(reporter.Ns(notification)),
                   reporter.Ns(baseline), RatioGoal::kNone, 0);
    reporter.PrintRateRatio(notification, bare, 0.95);
    // Where the posting threads set the pace, each of them cannot post notifications faster
    // than bare posts plus the sink's own work on each: the ceiling of the ratio above.
    PrintCeiling(notification, bare, std::atoi(pszThreads), PerMessage(reporter.Ns(bare)), ownQueue,
                 bareOwnQueue);
  }
  reporter.PrintRatio("BM_Pull284", "BM_Baseline_Copy284", 2.0);
  // A full table costs about what a nearly empty one does, and so does a table that every take
  // empties again.
  const std::string emptyTable = "BM_StoreText/1";
  reporter.PrintRatio("BM_StoreText/0", emptyTable, 2.0);
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS - 1), emptyTable, 2.0);
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS), emptyTable, 2.0);
  sink.ReleaseRing();
  benchmark::Shutdown();
  return 0;
}
