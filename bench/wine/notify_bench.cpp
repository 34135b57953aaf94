// The Windows build's notification benchmarks, run under Wine: a notification's throughput to
// a window that another thread pumps beside a bare PostMessageA's, and one pull beside a plain
// copy and a copy under the framework's critical section (what the pull's lock costs here).
#include <cstdint>
#include <cstring>
#include <string>

#include "counters/counters.h"
#include "flow_window.h"
#include "message_window.h"
#include "mini_bench.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "notify_cases.h"
#include "platform/afx.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

namespace {

constexpr uint64_t kBatch = 1 << 14;

}  // namespace

int main(int argc, char** argv) {
  using minibench::ClobberMemory;
  using minibench::DoNotOptimize;
  minibench::Harness harness(argc, argv);
  CFlowWindow window;
  CCookieList cookies;
  CRKLog log;
  CQueryStore queries(&cookies, &log);  // what the sinks complete requests through (none come)
  CTextIds textIds;
  CMsgNotifySink flowSink(&queries, &textIds);
  flowSink.Init(window.Handle());
  MessageWindow own(nullptr);
  CMsgNotifySink pullSink(&queries, &textIds);
  pullSink.Init(own.Handle());
  int nSlot = -1;
  if (!PostTextValues(pullSink, own.Handle(), &nSlot)) {
    std::printf("no kind-0 notification was posted\n");
    return 1;
  }

  unsigned char source[NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES)];
  std::memset(source, 2, sizeof(source));
  unsigned char target[NORLEN_PAYLOAD_CAPACITY];
  CCriticalSection cs;
  harness.Add("BM_Baseline_Copy284", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      DoNotOptimize(source);
      std::memcpy(target, source, sizeof(source));
      DoNotOptimize(target);
      ClobberMemory();
    }
    return true;
  });
  harness.Add("BM_Baseline_Copy284UnderCriticalSection", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      DoNotOptimize(source);
      CSingleLock lock(&cs);
      std::memcpy(target, source, sizeof(source));
      DoNotOptimize(target);
      ClobberMemory();
    }
    return true;
  });
  // The same copy under a slim reader/writer lock, which is not re-entrant: what a lighter lock
  // would save.
  SRWLOCK srw = SRWLOCK_INIT;
  harness.Add("BM_Baseline_Copy284UnderSRWLock", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      DoNotOptimize(source);
      AcquireSRWLockExclusive(&srw);
      std::memcpy(target, source, sizeof(source));
      DoNotOptimize(target);
      ClobberMemory();
      ReleaseSRWLockExclusive(&srw);
    }
    return true;
  });
  // The same copy with a length the compiler cannot see, as the pull has it: a call into the
  // C library's memcpy instead of a few inlined moves.
  volatile std::size_t nLength = sizeof(source);
  harness.Add("BM_Baseline_Copy284UnseenLength", [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      DoNotOptimize(source);
      std::memcpy(target, source, nLength);
      DoNotOptimize(target);
      ClobberMemory();
    }
    return true;
  });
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

  const HWND hWnd = window.Handle();
  const CString id("IDENT");
  const CString key("SOME-KEY");
  for (int nThreads : {1, 2, 4}) {
    const std::string suffix = "/" + std::to_string(nThreads) + "/real_time";
    harness.Add("BM_BarePostCrossThread" + suffix, [&window, hWnd, nThreads](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) {
        if (!window.Run(nThreads, kBatch / nThreads, [hWnd](int nThread) {
              return PostMessageA(hWnd, WM_QZNOTIFY, 1, nThread) != FALSE;
            })) {
          std::printf("a post failed or never arrived\n");
          return false;
        }
      }
      return true;
    });
    harness.Add("BM_NotificationCrossThread" + suffix, [&, nThreads](uint64_t n) {
      const uint64_t nFailedBefore = NorlenCounters().m_nPostsFailed.load();
      for (uint64_t i = 0; i < n; ++i) {
        if (!window.Run(nThreads, kBatch / nThreads, [&](int nThread) {
              flowSink.OnNotify1(id, key, nThread);
              return true;
            })) {
          std::printf("a notification never arrived\n");
          return false;
        }
      }
      if (NorlenCounters().m_nPostsFailed.load() == nFailedBefore) return true;
      std::printf("a notification's post failed\n");
      return false;
    });
  }

  harness.Run();
  harness.PrintRatio("BM_Pull284", "BM_Baseline_Copy284", 2.0);
  harness.PrintRatio("BM_Baseline_Copy284UnderCriticalSection", "BM_Baseline_Copy284", 0);
  harness.PrintRatio("BM_Baseline_Copy284UnderSRWLock", "BM_Baseline_Copy284", 0);
  harness.PrintRatio("BM_Baseline_Copy284UnseenLength", "BM_Baseline_Copy284", 0);
  for (const char* pszThreads : {"1", "2", "4"}) {
    const std::string suffix = std::string("/") + pszThreads + "/real_time";
    // Under Wine the sink may cost at most a tenth more than the bare post.
    harness.PrintRatio("BM_NotificationCrossThread" + suffix, "BM_BarePostCrossThread" + suffix,
                       1.10);
  }
  flowSink.ReleaseRing();
  pullSink.ReleaseRing();
  return 0;
}
