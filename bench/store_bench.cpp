// The query store as the client meets it: a lookup (QZMGetInterfaceQuery's part) of the newest
// result and of every held one in a shuffled order, and a new result stored and released
// (QZMRelease's part), while N results are held, each beside the same with 10 held in the same run;
// and the store's lock hold of one purge tick that takes 30,000 released results.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "query/cookie_list.h"
#include "query/query_store.h"
#include "ratio_reporter.h"
#include "threaded_process.h"
#include "result/query_result.h"

namespace {

CCookieList* g_pCookies = nullptr;
CRKLog* g_pLog = nullptr;

// Stores one parsed (empty) answer under each cookie from dwFirst to dwFirst + n - 1.
void Fill(CQueryStore& store, unsigned long dwFirst, int n) {
  for (int i = 0; i < n; ++i) {
    CQueryResult* pResult = store.CreateResult(dwFirst + static_cast<unsigned long>(i), 0);
    if (pResult == nullptr) return;
    store.MarkParsed(pResult);
  }
}

// Find (what QZMGetInterfaceQuery copies) of the newest result among N held: the cookie a client
// has just been told about.
void BM_StoreLookup(benchmark::State& state) {
  const int nHeld = static_cast<int>(state.range(0));
  CQueryStore store(g_pCookies, g_pLog);
  Fill(store, 1, nHeld);
  const unsigned long dwNewest = static_cast<unsigned long>(nHeld);
  CQueryStore::CServed served = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Find(dwNewest, &served));
    benchmark::DoNotOptimize(served);
  }
  if (!store.Find(dwNewest, &served)) state.SkipWithError("the newest result was not found");
}

// Find of every one of the N held results in a shuffled order (the same for every run), so that
// each lookup starts from a cookie whose result the caches have not just seen: a client reading
// answers it asked for a while ago.
void BM_StoreLookupShuffled(benchmark::State& state) {
  const int nHeld = static_cast<int>(state.range(0));
  CQueryStore store(g_pCookies, g_pLog);
  Fill(store, 1, nHeld);
  std::vector<unsigned long> cookies(static_cast<std::size_t>(nHeld));
  std::iota(cookies.begin(), cookies.end(), 1UL);
  std::shuffle(cookies.begin(), cookies.end(), std::mt19937(25));
  CQueryStore::CServed served = {};
  std::size_t i = 0;
  bool bAllFound = true;
  for (auto _ : state) {
    const bool bFound = store.Find(cookies[i], &served);
    bAllFound = bAllFound && bFound;
    benchmark::DoNotOptimize(served);
    if (++i == cookies.size()) i = 0;
  }
  if (!bAllFound) state.SkipWithError("a held result was not found");
}

// A new answer stored and released again (QZMRelease of the result just announced) while N
// other results are held; a purge tick (untimed) every 4096 releases takes the released ones.
void BM_StoreRelease(benchmark::State& state) {
  const int nHeld = static_cast<int>(state.range(0));
  CQueryStore store(g_pCookies, g_pLog);
  Fill(store, 1, nHeld);
  unsigned long dwNext = static_cast<unsigned long>(nHeld) + 1;
  int nReleased = 0;
  for (auto _ : state) {
    Fill(store, dwNext, 1);
    benchmark::DoNotOptimize(store.MarkReleased(dwNext++));
    if (++nReleased == 4096) {
      state.PauseTiming();
      store.OnTick();
      nReleased = 0;
      state.ResumeTiming();
    }
  }
}

// The part of a purge tick that holds the store's lock, with N released and parsed results to
// take and N more held; deleting what it took happens after the lock is let go and is not timed.
void BM_PurgeLockHold(benchmark::State& state) {
  const int nReleased = static_cast<int>(state.range(0));
  CQueryStore store(g_pCookies, g_pLog);
  unsigned long dwNext = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // Held ones first, so that the released ones sit where a client's newest results are.
    Fill(store, dwNext, nReleased);
    dwNext += static_cast<unsigned long>(nReleased);
    Fill(store, dwNext, nReleased);
    for (int i = 0; i < nReleased; ++i) store.MarkReleased(dwNext + static_cast<unsigned long>(i));
    dwNext += static_cast<unsigned long>(nReleased);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    CQueryStore::CPurged purged = store.TakePurged();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    state.PauseTiming();
    if (purged.Count() != nReleased) state.SkipWithError("the tick took another number");
    purged.DeleteAll();
    // The held ones go too, so that every iteration starts from the same store.
    for (unsigned long c = dwNext - 2 * static_cast<unsigned long>(nReleased); c < dwNext; ++c) {
      store.MarkReleased(c);
    }
    store.OnTick();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_StoreLookup)->Arg(10)->Arg(1000)->Arg(10000)->Arg(30000);
BENCHMARK(BM_StoreLookupShuffled)->Arg(10)->Arg(1000)->Arg(10000)->Arg(30000);
BENCHMARK(BM_StoreRelease)->Arg(10)->Arg(1000)->Arg(10000)->Arg(30000);
BENCHMARK(BM_PurgeLockHold)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BecomeThreadedProcess();
  CCookieList cookies;
  CRKLog log;
  g_pCookies = &cookies;
  g_pLog = &log;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* pszName : {"BM_StoreLookup", "BM_StoreLookupShuffled", "BM_StoreRelease"}) {
    const std::string name(pszName);
    for (const char* pszHeld : {"1000", "10000", "30000"}) {
      reporter.PrintRatio(name + "/" + pszHeld, name + "/10", 0);
    }
    // The goal is in time: at most 1 us more than with a nearly empty store.
    PrintTimeLine(name + "/30000", name + "/10", reporter.Ns(name + "/30000"),
                  reporter.Ns(name + "/10"), 1000);
  }
  const std::string hold = "BM_PurgeLockHold/30000/iterations:20/manual_time";
  PrintTimeLine(hold, "", reporter.Ns(hold), {}, 100000);
  benchmark::Shutdown();
  return 0;
}
