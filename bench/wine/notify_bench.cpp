// The Windows build's notification benchmarks, run under Wine: one pull beside a copy and a copy
// under the framework's critical section (the ring's lock), and end to end into a client window
// on another thread that pulls every record, beside a bare post at the same offered rate.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "counters/counters.h"
#include "end_to_end.h"
#include "message_window.h"
#include "mini_bench.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "notify/payload_copy.h"
#include "notify_cases.h"
#include "platform/afx.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

namespace {

// --e2e_seconds=S: how long each end-to-end run lasts (0: none); the harness ignores it.
double E2ESeconds(int argc, char** argv, double dDefault) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--e2e_seconds=", 14) == 0) return std::atof(argv[i] + 14);
  }
  return dDefault;
}

}  // namespace

int main(int argc, char** argv) {
  using minibench::ClobberMemory;
  using minibench::DoNotOptimize;
  minibench::Harness harness(argc, argv);
  const double dE2ESeconds = E2ESeconds(argc, argv, 0.5);
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries(&cookies, &log);  // what the sinks complete requests through (none come)
  CTextIds textIds;
  MessageWindow own(nullptr);
  CMsgNotifySink pullSink(&queries, &textIds);
  pullSink.Init(own.Handle());
  int nSlot = -1;
  if (!PostTextValues(pullSink, own.Handle(), &nSlot)) {
    std::printf("no kind-0 notification was posted\n");
    return 1;
  }

  // The baselines copy as the ring does: with the library's own routine and a length the
  // compiler cannot see, alone and under a critical section, the ring's kind of lock.
  NotifyRecord source;
  std::memset(&source, 2, sizeof(source));
  unsigned char target[sizeof(NotifyRecord)];
  CCriticalSection cs;
  for (std::size_t nBytes : {sizeof(NotifyRecord), sizeof(NotifyTextValues)}) {
    for (bool bLocked : {false, true}) {
      const std::string name = std::string("BM_Baseline_Copy/locked:") + (bLocked ? "1" : "0") +
                               "/bytes:" + std::to_string(nBytes);
      harness.Add(name, [&, nBytes, bLocked](uint64_t n) {
        volatile std::size_t nUnseen = nBytes;
        const std::size_t nLength = nUnseen;
        for (uint64_t i = 0; i < n; ++i) {
          DoNotOptimize(source);
          if (bLocked) {
            CSingleLock lock(&cs);
            CopyPayload(target, &source, nLength);
          } else {
            CopyPayload(target, &source, nLength);
          }
          DoNotOptimize(target);
          ClobberMemory();
        }
        return true;
      });
    }
  }
  harness.Add("BM_Pull284", [&](uint64_t n) {
    int nKind = -1;
    for (uint64_t i = 0; i < n; ++i) {
      pullSink.GetNotify(nSlot, target, &nKind);
      DoNotOptimize(target);
      ClobberMemory();
    }
    if (nKind == NORLEN_KIND_TEXT_VALUES) return true;
    std::printf("the pull returned kind %d\n", nKind);
    return false;
  });

  harness.Run();
  harness.PrintRatio("BM_Pull284", "BM_Baseline_Copy/locked:0/bytes:284", 0);
  harness.PrintRatio("BM_Pull284", "BM_Baseline_Copy/locked:1/bytes:284", 1.3);
  harness.PrintRatio("BM_Baseline_Copy/locked:1/bytes:284", "BM_Baseline_Copy/locked:0/bytes:284",
                     0);
  // Total offered rates, per second: a cross-thread post costs far more under Wine.
  RunEndToEnd(&queries, {2e3, 5e3, 1e4, 1.5e4, 3e4}, dE2ESeconds, 3);
  pullSink.ReleaseRing();
  return 0;
}
