// End to end into a client that pulls, for the Linux and the Windows benchmarks: publishing
// threads offer notifications at a fixed rate to a client window that another thread pumps, and
// the window pulls every record it is told about, as a client does. Beside it, in the same run
// and at the same offered rate, the bare path: the same data moved without the library, a
// 392-byte copy into a slot of a ring as large as the sink's (each publisher its own share of
// it, so no lock), a PostMessageA naming the slot to the same window, and the window's copy out
// of that slot, checked by the slot's sequence word instead of a lock. Both lose a record when
// the client falls a ring behind, so the comparison is of what the library adds. Each run
// reports what was received and pulled per second, what was lost, and the latency from the
// sink's entry (the bare path: before its copy) to the pull.
#ifndef NORLEN_BENCH_END_TO_END_H_
#define NORLEN_BENCH_END_TO_END_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "counters/counters.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "notify/payload_copy.h"
#include "platform/win.h"
#include "query/query_store.h"
#include "ratio.h"

class CEndToEnd {
 public:
  enum class Path { kBare, kSink };

  struct Result {
    double dOfferedPerSecond = 0;   // what the publishers managed to offer
    double dReceivedPerSecond = 0;  // WM_QZNOTIFY dispatched, over the run and its drain
    double dPulledPerSecond = 0;    // distinct records the client read
    uint64_t nOffered = 0;
    uint64_t nLost = 0;  // offered and never pulled (refused posts, overwritten records)
    double dP50Us = 0;
    double dP99Us = 0;
    double dP999Us = 0;
  };

  // What the publishers pass: a kind-0 notification, the largest record, whose values carry the
  // benchmark's own payload (Value1 the time of the sink's entry, Value2 publisher and number).
  static constexpr int kSeqBits = 26;

  explicit CEndToEnd(CQueryStore* pQueries) : m_textIds(), m_sink(pQueries, &m_textIds) {
    m_thread = std::thread([this] { Pump(); });
    while (m_hWnd.load() == nullptr) std::this_thread::yield();
    m_sink.Init(m_hWnd.load());
  }
  CEndToEnd(const CEndToEnd&) = delete;
  CEndToEnd& operator=(const CEndToEnd&) = delete;
  ~CEndToEnd() {
    PostMessageA(m_hWnd.load(), WM_QUIT, 0, 0);
    m_thread.join();
    m_sink.ReleaseRing();
  }

  // nThreads publishers offer dRate notifications per second between them for dSeconds.
  Result Run(Path path, int nThreads, double dRate, double dSeconds) {
    const uint64_t nPerThread = static_cast<uint64_t>(dRate * dSeconds / nThreads) + 1;
    m_run.path = path;
    m_run.seen.assign(static_cast<std::size_t>(nThreads), std::vector<uint8_t>(nPerThread, 0));
    m_run.nBareShare = kBareSlots / static_cast<unsigned>(nThreads);
    // Written through before the run, so that the client's bookkeeping never stops it for a page
    // fault (a fresh huge page is megabytes to clear, longer than the ring lasts at 1M/s).
    m_run.latencies.assign(static_cast<std::size_t>(nPerThread) * nThreads, 0);
    m_run.nReceived.store(0);
    m_run.nPulled = 0;
    m_run.nLastNs.store(0);
    const uint64_t nFailedBefore = NorlenCounters().m_nPostsFailed.load();
    std::atomic<uint64_t> nBareFailed{0};
    std::atomic<int64_t> nLastOfferNs{0};
    m_run.start = Clock::now() + std::chrono::milliseconds(5);
    const Clock::time_point start = m_run.start;
    const double dPeriodNs = 1e9 * nThreads / dRate;
    // Publisher t offers its i-th message at start + (i + t / n) periods: the threads share the
    // rate evenly and never all at once.
    const auto Publisher = [&](int nThread) {
      const CString text("a text");
      const CString key("KEY");
      NotifyRecord record = {};
      volatile std::size_t nCopy = sizeof(NotifyRecord);  // the size is not known at compile time
      const HWND hWnd = m_hWnd.load();
      const unsigned nShare = m_run.nBareShare;
      const unsigned nFirstSlot = nShare * static_cast<unsigned>(nThread);
      const double dOffset = dPeriodNs * nThread / nThreads;
      for (uint64_t i = 0; i < nPerThread; ++i) {
        const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(
                                     dOffset + dPeriodNs * static_cast<double>(i)));
        while (Clock::now() < due) {
        }
        const uint32_t nSent = NsSince(start);
        const int32_t nWord = static_cast<int32_t>((static_cast<uint32_t>(nThread) << kSeqBits) |
                                                   static_cast<uint32_t>(i));
        if (path == Path::kSink) {
          m_sink.OnNotify0(text, key, static_cast<int>(nSent), nWord);
        } else {
          const unsigned nSlot = nFirstSlot + static_cast<unsigned>(i % nShare);
          BareSlot& slot = m_bare[nSlot];
          NotifyTextValues values = {};
          values.Value1 = static_cast<int32_t>(nSent);
          values.Value2 = nWord;
          std::memcpy(record.Payload, &values, sizeof(values));
          const uint32_t nSeq = slot.nSeq.load(std::memory_order_relaxed);
          slot.nSeq.store(nSeq + 1, std::memory_order_relaxed);
          std::atomic_thread_fence(std::memory_order_release);
          CopyPayload(&slot.record, &record, nCopy);
          slot.nSeq.store(nSeq + 2, std::memory_order_release);
          if (!PostMessageA(hWnd, WM_QZNOTIFY, NORLEN_KIND_TEXT_VALUES,
                            static_cast<LPARAM>(nSlot))) {
            nBareFailed.fetch_add(1, std::memory_order_relaxed);
          }
        }
      }
      const int64_t nEnd = NsSince(start);
      int64_t nSeen = nLastOfferNs.load();
      while (nSeen < nEnd && !nLastOfferNs.compare_exchange_weak(nSeen, nEnd)) {
      }
    };
    std::vector<std::thread> publishers;
    for (int t = 0; t < nThreads; ++t) publishers.emplace_back(Publisher, t);
    for (std::thread& t : publishers) t.join();
    const uint64_t nOffered = nPerThread * static_cast<uint64_t>(nThreads);
    const uint64_t nFailed = path == Path::kSink
                                 ? NorlenCounters().m_nPostsFailed.load() - nFailedBefore
                                 : nBareFailed.load();
    // Drained: every post that was taken has been dispatched, or nothing came for a second.
    uint64_t nLastCount = 0;
    auto lastProgress = Clock::now();
    while (m_run.nReceived.load() < nOffered - nFailed) {
      const uint64_t nNow = m_run.nReceived.load();
      if (nNow != nLastCount) {
        nLastCount = nNow;
        lastProgress = Clock::now();
      } else if (Clock::now() - lastProgress > std::chrono::seconds(1)) {
        break;
      }
      std::this_thread::yield();
    }
    // The window's thread wrote the rest before its last count, which was read above.
    Result r;
    r.nOffered = nOffered;
    const double dOfferSeconds = static_cast<double>(nLastOfferNs.load()) / 1e9;
    const double dTaken = static_cast<double>(m_run.nLastNs.load()) / 1e9;
    r.dOfferedPerSecond = dOfferSeconds > 0 ? static_cast<double>(nOffered) / dOfferSeconds : 0;
    if (dTaken > 0) {
      r.dReceivedPerSecond = static_cast<double>(m_run.nReceived.load()) / dTaken;
      r.dPulledPerSecond = static_cast<double>(m_run.nPulled) / dTaken;
    }
    r.nLost = nOffered - m_run.nPulled;
    std::vector<uint32_t>& ns = m_run.latencies;
    ns.resize(static_cast<std::size_t>(m_run.nPulled));
    std::sort(ns.begin(), ns.end());
    r.dP50Us = Percentile(ns, 0.50);
    r.dP99Us = Percentile(ns, 0.99);
    r.dP999Us = Percentile(ns, 0.999);
    return r;
  }

 private:
  using Clock = std::chrono::steady_clock;

  struct RunState {
    Path path = Path::kBare;
    Clock::time_point start;
    // Per publisher and message number: pulled already.
    std::vector<std::vector<uint8_t>> seen;
    unsigned nBareShare = kBareSlots;  // bare path: the slots of each publisher
    std::vector<uint32_t> latencies;   // ns, the window's thread only
    uint64_t nPulled = 0;              // the window's thread only
    std::atomic<uint64_t> nReceived{0};
    std::atomic<int64_t> nLastNs{0};  // when the last message was dispatched
  };

  static uint32_t NsSince(Clock::time_point start) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
  }

  static double Percentile(const std::vector<uint32_t>& sorted, double q) {
    if (sorted.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size()));
    if (i >= sorted.size()) i = sorted.size() - 1;
    return sorted[i] / 1000.0;
  }

  void Pump() {
    s_pSelf = this;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "NorlenBenchEndToEnd";
    RegisterClassA(&wc);
    const HWND hWnd = CreateWindowExA(0, "NorlenBenchEndToEnd", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, nullptr, nullptr);
    m_hWnd.store(hWnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(hWnd);
  }

  // The client's part: one pull per message, as QZMGetNotify does it (the bare path: the copy
  // out of the slot, kept only when the slot's sequence word says it was whole).
  void OnNotify(LPARAM lParam) {
    RunState& run = m_run;
    if (run.path == Path::kSink) {
      int nKind = -1;
      m_sink.GetNotify(static_cast<int>(lParam), m_buffer, &nKind);
      if (nKind != NORLEN_KIND_TEXT_VALUES) return Count();
    } else {
      const std::size_t nSlot = static_cast<std::size_t>(lParam);
      if (nSlot >= kBareSlots) return Count();
      const BareSlot& slot = m_bare[nSlot];
      const uint32_t nBefore = slot.nSeq.load(std::memory_order_acquire);
      CopyPayload(m_buffer, slot.record.Payload, sizeof(NotifyTextValues));
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((nBefore & 1) != 0 || slot.nSeq.load(std::memory_order_relaxed) != nBefore) {
        return Count();
      }
    }
    NotifyTextValues values;
    std::memcpy(&values, m_buffer, sizeof(values));
    const uint32_t nSent = static_cast<uint32_t>(values.Value1);
    const uint32_t nWord = static_cast<uint32_t>(values.Value2);
    const std::size_t nThread = nWord >> kSeqBits;
    const std::size_t nSeq = nWord & ((1u << kSeqBits) - 1);
    if (nThread < run.seen.size() && nSeq < run.seen[nThread].size() && !run.seen[nThread][nSeq]) {
      run.seen[nThread][nSeq] = 1;
      run.latencies[static_cast<std::size_t>(run.nPulled++)] = NsSince(run.start) - nSent;
    }
    Count();
  }

  void Count() {
    m_run.nLastNs.store(NsSince(m_run.start));
    m_run.nReceived.store(m_run.nReceived.load(std::memory_order_relaxed) + 1,
                          std::memory_order_release);
  }

  static LRESULT CALLBACK Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_QZNOTIFY) {
      s_pSelf->OnNotify(lParam);
      return 0;
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }

  // The bare path's ring: as many slots as the sink's, each with a sequence word, odd while its
  // publisher writes it.
  static constexpr unsigned kBareSlots = CMsgNotifySink::kRingCapacity;
  struct BareSlot {
    std::atomic<uint32_t> nSeq{0};
    NotifyRecord record = {};
  };

  static inline CEndToEnd* s_pSelf = nullptr;
  std::vector<BareSlot> m_bare = std::vector<BareSlot>(kBareSlots);
  CTextIds m_textIds;
  CMsgNotifySink m_sink;
  RunState m_run;
  unsigned char m_buffer[NORLEN_PAYLOAD_CAPACITY] = {};
  std::atomic<HWND> m_hWnd{nullptr};
  std::thread m_thread;
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs both paths nRepetitions times at each offered rate for 1, 2 and 4 publishers, bare and
// sink in turn, so that a noisy moment hits both alike; prints one line per path and rate (the
// median of each figure, the most lost in any run), the sink's p99 over the bare path's, then
// per thread count the goals. The bare path sustains a rate when it lost nothing in any run and
// received at least 95% of it per second, at that rate and every lower one; up to the highest
// such rate the sink must lose nothing, and its p99 be at most 1.2 x the bare path's there.
inline void RunEndToEnd(CQueryStore* pQueries, const std::vector<double>& rates, double dSeconds,
                        int nRepetitions) {
  if (dSeconds <= 0 || nRepetitions < 1) return;
  CEndToEnd e2e(pQueries);
  std::printf(
      "\nEnd to end: %d runs of %.2f s per rate and path; latency from the sink's entry to the "
      "client's pull (bare: from before its copy into the slot to the copy out)\n",
      nRepetitions, dSeconds);
  const CEndToEnd::Path paths[2] = {CEndToEnd::Path::kBare, CEndToEnd::Path::kSink};
  for (int nThreads : {1, 2, 4}) {
    double dSustained = 0;
    bool bBareFell = false;  // at some rate so far the bare path did not sustain it
    bool bLostBelow = false;
    bool bSlowBelow = false;
    double dWorstP99Ratio = 0;
    for (double dRate : rates) {
      std::vector<CEndToEnd::Result> results[2];
      for (int r = 0; r < nRepetitions; ++r) {
        for (int p = 0; p < 2; ++p)
          results[p].push_back(e2e.Run(paths[p], nThreads, dRate, dSeconds));
      }
      std::vector<double> p99[2];
      double dReceived[2] = {0, 0};
      uint64_t nMostLost[2] = {0, 0};
      for (int p = 0; p < 2; ++p) {
        std::vector<double> offered, received, pulled, p50, p999;
        for (const CEndToEnd::Result& r : results[p]) {
          offered.push_back(r.dOfferedPerSecond);
          received.push_back(r.dReceivedPerSecond);
          pulled.push_back(r.dPulledPerSecond);
          p50.push_back(r.dP50Us);
          p99[p].push_back(r.dP99Us);
          p999.push_back(r.dP999Us);
          nMostLost[p] = std::max(nMostLost[p], r.nLost);
        }
        dReceived[p] = Median(received);
        std::printf(
            "e2e %-4s threads %d offered %8.0f/s (got %8.0f/s)  received %8.0f/s pulled %8.0f/s "
            "lost %7llu  p50 %8.1f us p99 %8.1f us p99.9 %8.1f us\n",
            p == 0 ? "bare" : "sink", nThreads, dRate, Median(offered), dReceived[p],
            Median(pulled), static_cast<unsigned long long>(nMostLost[p]), Median(p50),
            Median(p99[p]), Median(p999));
        std::fflush(stdout);
      }
      const std::string name = "e2e p99 sink/" + std::to_string(nThreads) + " threads/" +
                               std::to_string(static_cast<long long>(dRate)) + "/s";
      PrintRatioLine(name, "bare", p99[1], p99[0], RatioGoal::kNone, 0);
      if (nMostLost[0] != 0 || dReceived[0] < 0.95 * dRate) bBareFell = true;
      if (!bBareFell) {
        dSustained = dRate;
        if (nMostLost[1] != 0) bLostBelow = true;
        // As the ratio line above: the median of each run's sink p99 over its bare p99.
        std::vector<double> ratios;
        for (std::size_t i = 0; i < p99[0].size() && i < p99[1].size(); ++i) {
          if (p99[0][i] > 0) ratios.push_back(p99[1][i] / p99[0][i]);
        }
        const double dRatio = Median(ratios);
        dWorstP99Ratio = std::max(dWorstP99Ratio, dRatio);
        if (dRatio > 1.2) bSlowBelow = true;
      }
    }
    std::printf(
        "goal  e2e %d thread(s): up to %.0f/s, the highest rate the bare path sustains, the sink "
        "lost %s; worst p99 %.2f x bare (goal: at most 1.20 x, nothing lost)%s\n",
        nThreads, dSustained, bLostBelow ? "records" : "nothing", dWorstP99Ratio,
        bLostBelow || bSlowBelow ? "  <-- not met" : "");
    std::fflush(stdout);
  }
}

#endif  // NORLEN_BENCH_END_TO_END_H_
