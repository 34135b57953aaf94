// The notification path: one notification through the sink (record built, pushed into the
// ring, posted to an emulated window) and its steps, one pull, and storing a text, each beside a
// baseline measured in the same run; then end to end into a client window on another thread
// that pulls every record, beside a bare post at the same offered rate (end_to_end.h).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "counters/counters.h"
#include "end_to_end.h"
#include "message_window.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "notify/notify_records.h"
#include "notify/notify_ring.h"
#include "notify/payload_copy.h"
#include "notify_cases.h"
#include "platform/win.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "ratio_reporter.h"
#include "threaded_process.h"

namespace {

CQueryStore* g_pQueries = nullptr;  // what every sink completes requests through (none come)

// The baselines copy with the library's own routine (CopyPayload, the C library's memcpy) and a
// length the compiler cannot see, as the ring does; the second of each pair takes and lets go of
// a lock of the ring's kind around the copy, as the ring does. The lock is a CCriticalSection of
// its own, so the baseline shares no cache line with a sink.
struct alignas(64) Baseline {
  CCriticalSection cs;
  NotifyRecord ring[64];
  unsigned nWrite = 0;
};
Baseline g_baseline;

// range(0): 0 copies alone, 1 under the lock. range(1): the bytes copied.
void BM_Baseline_Copy(benchmark::State& state) {
  const bool bLocked = state.range(0) != 0;
  std::size_t nLength = static_cast<std::size_t>(state.range(1));
  benchmark::DoNotOptimize(nLength);
  NotifyRecord record;
  std::memset(&record, 1, sizeof(record));
  for (auto _ : state) {
    benchmark::DoNotOptimize(&record);
    if (bLocked) {
      CSingleLock lock(&g_baseline.cs);
      CopyPayload(&g_baseline.ring[g_baseline.nWrite++ & 63], &record, nLength);
    } else {
      CopyPayload(&g_baseline.ring[g_baseline.nWrite++ & 63], &record, nLength);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Baseline_Copy)
    ->ArgNames({"locked", "bytes"})
    ->Args({0, sizeof(NotifyRecord)})
    ->Args({1, sizeof(NotifyRecord)})
    ->Args({0, NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES)})
    ->Args({1, NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES)});

const char kCopyRecord[] = "BM_Baseline_Copy/locked:0/bytes:392";
const char kCopyRecordLocked[] = "BM_Baseline_Copy/locked:1/bytes:392";
const char kCopy284[] = "BM_Baseline_Copy/locked:0/bytes:284";
const char kCopy284Locked[] = "BM_Baseline_Copy/locked:1/bytes:284";

// The steps of the sink's own work on one kind-1 notification, each alone, so that the budget
// line below can be read step by step: building the record on the stack, the ring's lock pair
// alone, the ring's whole write (lock, copy, counts), and the count of one post.
void BM_SinkStep_Build(benchmark::State& state) {
  const CString id("IDENT");
  const CString key("SOME-KEY");
  NotifyRecord record;
  int nValue = 0;
  for (auto _ : state) {
    auto* p = reinterpret_cast<NotifyKeyValue*>(
        BeginRecord(&record, NORLEN_KIND_KEY_VALUE_1, sizeof(NotifyKeyValue)));
    CopyTextField(p->Id, sizeof(p->Id), id);
    CopyTextField(p->Key, sizeof(p->Key), key);
    p->Value = ++nValue;
    benchmark::DoNotOptimize(&record);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SinkStep_Build);

void BM_SinkStep_LockPair(benchmark::State& state) {
  CCriticalSection cs;
  for (auto _ : state) {
    CSingleLock lock(&cs);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SinkStep_LockPair);

void BM_SinkStep_RingRecord(benchmark::State& state) {
  CNotifyRing ring;
  if (!ring.Allocate(CMsgNotifySink::kRingCapacity)) {
    state.SkipWithError("the ring got no storage");
    return;
  }
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyKeyValue*>(
      BeginRecord(&record, NORLEN_KIND_KEY_VALUE_1, sizeof(NotifyKeyValue)));
  CopyTextField(p->Id, sizeof(p->Id), CString("IDENT"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(&record);
    benchmark::DoNotOptimize(ring.Record(record));
  }
  ring.Free();
}
BENCHMARK(BM_SinkStep_RingRecord);

// The ring's write with 1, 2 and 4 threads recording into one ring at once, as library threads
// do: each record's copy runs under the ring's lock, and a slot last written or read on another
// processor has to be fetched from there first, so the lock is held longer and threads queue on
// it. items_per_second is what the threads record together; the bare path of the end-to-end
// runs has no such lock.
CNotifyRing g_sharedRing;

void BM_SinkStep_RingRecordShared(benchmark::State& state) {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyTextValues*>(
      BeginRecord(&record, NORLEN_KIND_TEXT_VALUES, sizeof(NotifyTextValues)));
  CopyTextField(p->Text, sizeof(p->Text), CString("a text"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(&record);
    benchmark::DoNotOptimize(g_sharedRing.Record(record));
  }
  state.SetItemsProcessed(state.iterations());  // records per second, all threads together
}
BENCHMARK(BM_SinkStep_RingRecordShared)
    ->Setup([](const benchmark::State&) { g_sharedRing.Allocate(CMsgNotifySink::kRingCapacity); })
    ->Teardown([](const benchmark::State&) { g_sharedRing.Free(); })
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

void BM_SinkStep_CountPost(benchmark::State& state) {
  for (auto _ : state) {
    CountOne(NorlenCounters().m_nPosted);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SinkStep_CountPost);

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

// Kind-10 texts stored and taken while nHeld untaken texts are held; the window refuses every
// post, so only the table's own work is timed, and it must not grow with nHeld. Each iteration
// stores two texts and frees two, so that the table keeps its size: below the cap it stores one,
// takes it, stores another and takes that; at the cap the first store evicts the oldest held
// text, and the second, into the room the take made, evicts nothing, so an eviction stands in
// for the second take. The same stores and the same number of texts freed, one of them by the
// eviction that is being measured.
void BM_StoreText(benchmark::State& state) {
  CTextIds textIds;
  CMsgNotifySink sink(g_pQueries, &textIds);
  sink.Init(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002)));
  const CString text("NEWS DEMO:ALPHA close market range");
  const int nHeld = static_cast<int>(state.range(0));
  for (int i = 0; i < nHeld; ++i) sink.OnTextNotify(0, 0, text);
  const bool bAtCap = nHeld >= CMsgNotifySink::kMaxTexts;
  int nId = nHeld;
  unsigned char buffer[64];
  int nTaken = 0;
  for (auto _ : state) {
    sink.OnTextNotify(0, 0, text);
    nTaken += sink.TakeText(++nId, buffer, sizeof(buffer));
    sink.OnTextNotify(0, 0, text);
    ++nId;
    if (!bAtCap) nTaken += sink.TakeText(nId, buffer, sizeof(buffer));
  }
  const int64_t nTakes = state.iterations() * (bAtCap ? 1 : 2);
  if (nTaken != nTakes) state.SkipWithError("a take found no text");
  sink.ReleaseRing();
}
BENCHMARK(BM_StoreText)
    ->Arg(0)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(NORLEN_MAX_TEXTS - 1)
    ->Arg(NORLEN_MAX_TEXTS);

}  // namespace

// Options of this program's own, taken out of argv: --e2e_seconds=S, how long each end-to-end
// run lasts (0: none).
double TakeE2ESeconds(int* pArgc, char** argv, double dDefault) {
  double d = dDefault;
  int nKept = 1;
  for (int i = 1; i < *pArgc; ++i) {
    if (std::strncmp(argv[i], "--e2e_seconds=", 14) == 0) {
      d = std::atof(argv[i] + 14);
    } else {
      argv[nKept++] = argv[i];
    }
  }
  *pArgc = nKept;
  return d;
}

int main(int argc, char** argv) {
  const double dE2ESeconds = TakeE2ESeconds(&argc, argv, 0.5);
  benchmark::Initialize(&argc, argv);
  BecomeThreadedProcess();
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries(&cookies, &log);
  g_pQueries = &queries;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_NotificationOwnQueue", kCopyRecord, 3.0);
  reporter.PrintRatio("BM_NotificationOwnQueue", kCopyRecordLocked, 0);
  // The sink's own work per notification: building the record, the ring (its lock pair, the
  // copy, the counts) and the count of the post; BM_SinkStep_* time the steps alone.
  PrintTimeLine("the sink's own work (BM_NotificationOwnQueue)", "BM_BarePostOwnQueue",
                reporter.Ns("BM_NotificationOwnQueue"), reporter.Ns("BM_BarePostOwnQueue"), 20);
  reporter.PrintRatio("BM_Pull284", kCopy284, 0);
  reporter.PrintRatio("BM_Pull284", kCopy284Locked, 1.3);
  // A full table costs about what a nearly empty one does, and so does a table that every take
  // empties again.
  const std::string emptyTable = "BM_StoreText/1";
  reporter.PrintRatio("BM_StoreText/0", emptyTable, 2.0);
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS - 1), emptyTable, 2.0);
  reporter.PrintRatio("BM_StoreText/" + std::to_string(NORLEN_MAX_TEXTS), emptyTable, 2.0);
  benchmark::Shutdown();
  // Total offered rates, per second, from one the bare path carries easily to more than it can.
  RunEndToEnd(&queries, {1e5, 3e5, 1e6, 2e6, 4e6}, dE2ESeconds, 3);
  return 0;
}
