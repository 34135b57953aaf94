#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "counters/counters.h"
#include "answer_block.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "support/served_result.h"
#include "support/wait_until.h"
#include "result/query_result.h"

namespace {

int64_t Stored() { return static_cast<int64_t>(NorlenCounters().m_nResultsStored.load()); }
int64_t Purged() { return static_cast<int64_t>(NorlenCounters().m_nResultsPurged.load()); }

// What a completion does once it has accepted the answer: store, parse, then tell the store
// it is done. Gives the result, which lookups by cookie cannot reach behind the first one.
CQueryResult* StoreAnswer(CQueryStore& store, unsigned long cookie) {
  CQueryResult* pResult = store.CreateResult(cookie, 0);
  if (pResult == nullptr) return nullptr;
  const Bytes block = WorkedExample();
  pResult->Parse(7, block.data(), static_cast<unsigned long>(block.size()));
  store.MarkParsed(pResult);
  return pResult;
}

class QueryStoreTest : public ::testing::Test {
 protected:
  // What every store is handed: the outstanding cookies and a log that keeps no lines.
  CCookieList m_cookies;
  CRKLog m_log;
  int64_t m_nStoredBefore = Stored();
  int64_t m_nPurgedBefore = Purged();
};

TEST_F(QueryStoreTest, LookupsTakeTheFirstResultOfACookieStillHeld) {
  CQueryStore store(&m_cookies, &m_log);
  CQueryResult* pFirst = StoreAnswer(store, 5);
  CQueryResult* pSecond = StoreAnswer(store, 5);
  CQueryResult* pOther = StoreAnswer(store, 6);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, pFirst);
  EXPECT_EQ(Served(store, 5), pFirst);
  EXPECT_EQ(Served(store, 6), pOther);
  EXPECT_EQ(Served(store, 7), nullptr);
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_FALSE(store.HoldsCookie(7));
  // Each release lets go of the first result still held; a released one is never handed out.
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_TRUE(pFirst->IsReleased());
  EXPECT_FALSE(pSecond->IsReleased());
  EXPECT_EQ(Served(store, 5), pSecond);
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_TRUE(pSecond->IsReleased());
  EXPECT_EQ(Served(store, 5), nullptr);
  EXPECT_EQ(store.MarkReleased(5), 1);  // all released: marked again, still found
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_EQ(store.MarkReleased(7), 0);
  EXPECT_EQ(Stored() - m_nStoredBefore, 3);
}

TEST_F(QueryStoreTest, FailedCompletionStoresNothing) {
  CQueryStore store(&m_cookies, &m_log);
  EXPECT_EQ(store.CreateResult(5, -2), nullptr);
  EXPECT_EQ(store.CreateResult(5, 1), nullptr);
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(Stored(), m_nStoredBefore);
}

TEST_F(QueryStoreTest, ReleasedResultWaitsUntilParsed) {
  CQueryStore store(&m_cookies, &m_log);
  CQueryResult* pResult = store.CreateResult(5, 0);
  ASSERT_NE(pResult, nullptr);
  EXPECT_EQ(store.MarkReleased(5), 1);
  store.OnTick();
  EXPECT_EQ(Served(store, 5), nullptr) << "not served while its answer may still be parsed";
  EXPECT_TRUE(store.HoldsCookie(5));
  store.MarkParsed(pResult);
  store.OnTick();
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(Purged() - m_nPurgedBefore, 1);
  EXPECT_EQ(Stored(), m_nStoredBefore);
}

TEST_F(QueryStoreTest, TickPurgesEveryReleasedResultAndKeepsTheOrder) {
  CQueryStore store(&m_cookies, &m_log);
  for (unsigned long cookie : {1ul, 2ul, 3ul, 2ul, 4ul}) StoreAnswer(store, cookie);
  CQueryResult* pSecondTwo = nullptr;
  {
    // The second result of cookie 2 is the one after cookie 3's.
    CQueryResult* pFirstTwo = Served(store, 2);
    store.MarkReleased(2);
    store.OnTick();
    pSecondTwo = Served(store, 2);
    EXPECT_NE(pSecondTwo, pFirstTwo);
    EXPECT_NE(pSecondTwo, nullptr);
  }
  EXPECT_EQ(Purged() - m_nPurgedBefore, 1);
  for (unsigned long cookie : {1ul, 3ul, 4ul}) store.MarkReleased(cookie);
  store.OnTick();
  EXPECT_EQ(Purged() - m_nPurgedBefore, 4);
  EXPECT_FALSE(store.HoldsCookie(1));
  EXPECT_FALSE(store.HoldsCookie(3));
  EXPECT_EQ(Served(store, 2), pSecondTwo);
  EXPECT_EQ(Stored() - m_nStoredBefore, 1);
  store.OnTick();  // nothing released: nothing goes
  EXPECT_EQ(Stored() - m_nStoredBefore, 1);
}

TEST_F(QueryStoreTest, DestructorDeletesEveryResult) {
  auto* pStore = new CQueryStore(&m_cookies, &m_log);
  StoreAnswer(*pStore, 1);
  StoreAnswer(*pStore, 2);
  pStore->MarkReleased(2);
  pStore->CreateResult(3, 0);  // neither parsed nor released
  pStore->m_nPurgeInterval = 3600000;
  EXPECT_EQ(pStore->StartPurge(), 1);
  EXPECT_EQ(Stored() - m_nStoredBefore, 3);
  delete pStore;  // stops the worker first
  EXPECT_EQ(Stored(), m_nStoredBefore);
  EXPECT_EQ(Purged(), m_nPurgedBefore);
}

TEST_F(QueryStoreTest, PurgeWorkerDeletesReleasedResults) {
  CQueryStore store(&m_cookies, &m_log);
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  StoreAnswer(store, 5);
  StoreAnswer(store, 6);
  store.MarkReleased(5);
  EXPECT_TRUE(WaitUntil([&] { return !store.HoldsCookie(5); }));
  EXPECT_TRUE(store.HoldsCookie(6));
  store.StopPurge();
  store.MarkReleased(6);
  Pause(50);
  EXPECT_TRUE(store.HoldsCookie(6));  // no worker, no purge
}

TEST_F(QueryStoreTest, SecondStartPurgeReplacesTheWorker) {
  CQueryStore store(&m_cookies, &m_log);
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  ASSERT_EQ(store.StartPurge(), 1);
  store.StopPurge();
  // Had the first worker been left running, it would purge this.
  StoreAnswer(store, 5);
  store.MarkReleased(5);
  Pause(50);
  EXPECT_TRUE(store.HoldsCookie(5));
}

// One cookie completed three times among others, its results parsed out of order and released
// one by one: each lookup and release takes the first one still held, a result released before
// its parse waits for it, and the cookie stays held until the tick that takes its last result.
TEST_F(QueryStoreTest, DuplicatedCompletionsKeepTheirOrderThroughReleaseAndPurge) {
  CQueryStore store(&m_cookies, &m_log);
  CQueryResult* pFirst = store.CreateResult(5, 0);
  StoreAnswer(store, 6);
  CQueryResult* pSecond = StoreAnswer(store, 5);
  CQueryResult* pThird = StoreAnswer(store, 5);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(Served(store, 5), nullptr) << "the first one is still being parsed";
  EXPECT_EQ(store.MarkReleased(5), 1);  // the first, before its parse ends
  EXPECT_EQ(Served(store, 5), pSecond);
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_EQ(Served(store, 5), pThird);
  EXPECT_EQ(store.TakePurged().Count(), 1) << "the second; the first waits for its parse";
  EXPECT_EQ(Served(store, 5), pThird);
  store.MarkParsed(pFirst);
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_EQ(Served(store, 5), nullptr);
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_EQ(store.MarkReleased(5), 1) << "all released: still held until the tick";
  EXPECT_EQ(store.TakePurged().Count(), 2);
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(store.MarkReleased(5), 0);
  EXPECT_NE(Served(store, 6), nullptr);
  // The cookie comes again after its results went: a result of its own, found as usual.
  CQueryResult* pAgain = StoreAnswer(store, 5);
  EXPECT_EQ(Served(store, 5), pAgain);
  EXPECT_EQ(Stored() - m_nStoredBefore, 2);
}

// Results released in another order than they came: the purge takes exactly the released ones,
// and a cookie released, stored again and released again before a tick stays held until then.
TEST_F(QueryStoreTest, ReleaseOrderDecidesNothingButWhatIsPurged) {
  CQueryStore store(&m_cookies, &m_log);
  constexpr unsigned long kCookies = 300;
  for (unsigned long cookie = 1; cookie <= kCookies; ++cookie) StoreAnswer(store, cookie);
  for (unsigned long cookie = kCookies; cookie >= 1; cookie -= 3) store.MarkReleased(cookie);
  StoreAnswer(store, kCookies);  // its first result is released, this one is not
  store.MarkReleased(kCookies);
  store.OnTick();
  EXPECT_EQ(Purged() - m_nPurgedBefore, 101);
  for (unsigned long cookie = 1; cookie <= kCookies; ++cookie) {
    const bool bReleased = (kCookies - cookie) % 3 == 0;
    EXPECT_EQ(store.HoldsCookie(cookie), !bReleased) << cookie;
    EXPECT_EQ(Served(store, cookie) != nullptr, !bReleased) << cookie;
  }
  EXPECT_EQ(Stored() - m_nStoredBefore, 200);
}

// A tick that takes results while a reader holds another one of the same cookie: the reader's
// result stays whole, and the purged ones are deleted only by whoever holds them.
TEST_F(QueryStoreTest, PurgeWhileReadingLeavesTheReadResultAlone) {
  CQueryStore store(&m_cookies, &m_log);
  StoreAnswer(store, 5);
  CQueryResult* pRead = StoreAnswer(store, 5);
  store.MarkReleased(5);
  ASSERT_EQ(Served(store, 5), pRead);
  CQueryStore::CPurged purged = store.TakePurged();
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_EQ(Stored() - m_nStoredBefore, 2) << "taken, not deleted yet";
  EXPECT_EQ(pRead->GetCount(), 2);
  purged.DeleteAll();
  EXPECT_EQ(Stored() - m_nStoredBefore, 1);
  EXPECT_EQ(Served(store, 5), pRead);
  EXPECT_EQ(pRead->GetValue(), 7);
}

// The first free cookie from a start, past cookies held released or not, around the wrap, with
// many held: what the cookie issue asks the store.
TEST_F(QueryStoreTest, FirstFreeCookieSkipsHeldCookiesAndWraps) {
  CQueryStore store(&m_cookies, &m_log);
  for (unsigned long cookie = 1; cookie <= 20000; ++cookie) StoreAnswer(store, cookie);
  for (unsigned long cookie : {0xFFFFFFFEul, 0xFFFFFFFFul}) StoreAnswer(store, cookie);
  store.MarkReleased(20000);  // released, not purged yet: still held
  EXPECT_EQ(store.FirstFreeCookie(1), 20001u);
  EXPECT_EQ(store.FirstFreeCookie(0xFFFFFFFEu), 20001u);
  EXPECT_EQ(store.FirstFreeCookie(20002), 20002u);
  store.OnTick();
  EXPECT_EQ(store.FirstFreeCookie(1), 20000u);
}

// The completion of a request: the cookie list decides whether the answer is wanted, the
// status whether it is kept; only a kept answer is stored (parsed) and to be announced.
TEST_F(QueryStoreTest, CompletionFollowsTheCookieListAndTheStatus) {
  struct Case {
    const char* pszName;
    bool bOutstanding;
    long nStatus;
    bool bWithBlock;
    CQueryStore::Completion expected;
    std::atomic<uint64_t> CNorlenCounters::*pCounted;
  };
  const Case kCases[] = {
      {"not outstanding", false, 0, true, CQueryStore::Completion::kIgnored,
       &CNorlenCounters::m_nCompletionsIgnored},
      {"failed status", true, -3, true, CQueryStore::Completion::kDropped,
       &CNorlenCounters::m_nCompletionsFailed},
      {"answer", true, 0, true, CQueryStore::Completion::kStored,
       &CNorlenCounters::m_nCompletionsAccepted},
      {"empty answer", true, 0, false, CQueryStore::Completion::kStored,
       &CNorlenCounters::m_nCompletionsAccepted},
  };
  Bytes block = WorkedExample();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    CCookieList cookies;
    CQueryStore store(&cookies, &m_log);
    constexpr unsigned long kCookie = 9;
    if (c.bOutstanding) cookies.Add(kCookie);
    const uint64_t nCountedBefore = (NorlenCounters().*c.pCounted).load();
    const int64_t nStoredBefore = Stored();
    EXPECT_EQ(c.expected,
              store.Complete(c.nStatus, kCookie, 7, c.bWithBlock ? block.data() : nullptr,
                             c.bWithBlock ? static_cast<unsigned long>(block.size()) : 0));
    EXPECT_EQ((NorlenCounters().*c.pCounted).load() - nCountedBefore, 1u);
    EXPECT_EQ(cookies.Contains(kCookie), c.bOutstanding ? 1 : 0) << "the cookie list is only read";
    const bool bStored = c.expected == CQueryStore::Completion::kStored;
    EXPECT_EQ(Stored() - nStoredBefore, bStored ? 1 : 0);
    CQueryResult* pResult = Served(store, kCookie);
    ASSERT_EQ(pResult != nullptr, bStored) << "a stored answer is served at once: parsed";
    if (pResult == nullptr) continue;
    EXPECT_EQ(pResult->GetValue(), 7);
    EXPECT_EQ(pResult->GetCount(), c.bWithBlock ? 2 : 0);
    EXPECT_EQ(pResult->GetRebuild(), c.bWithBlock ? '1' : '0');
  }
}

// Several completion threads store, parse and mark while a purge ticks every millisecond and a
// client thread looks results up. Half of the results are released before their parse has
// finished; none may be deleted under the parse (ASan) and nothing may race (TSan).
TEST_F(QueryStoreTest, StressWithPurgeRunning) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1000;
  CQueryStore store(&m_cookies, &m_log);
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  std::atomic<bool> bDone{false};
  std::thread client([&] {
    unsigned long cookie = 1;
    while (!bDone) {
      Served(store, cookie);
      store.HoldsCookie(cookie + 1);
      cookie = cookie % (kThreads * kPerThread) + 1;
    }
  });
  const Bytes answer = WorkedExample();
  std::vector<std::thread> completions;
  for (int t = 0; t < kThreads; ++t) {
    completions.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const unsigned long cookie = static_cast<unsigned long>(t * kPerThread + i + 1);
        CQueryResult* pResult = store.CreateResult(cookie, 0);
        if (pResult == nullptr) continue;
        const bool bEarly = i % 2 == 0;
        if (bEarly) store.MarkReleased(cookie);
        pResult->Parse(7, answer.data(), static_cast<unsigned long>(answer.size()));
        EXPECT_EQ(pResult->GetCount(), 2);
        store.MarkParsed(pResult);
        if (!bEarly) store.MarkReleased(cookie);
      }
    });
  }
  for (std::thread& thread : completions) thread.join();
  bDone = true;
  client.join();
  store.StopPurge();
  store.OnTick();
  EXPECT_EQ(Stored(), m_nStoredBefore);
  EXPECT_EQ(Purged() - m_nPurgedBefore, kThreads * kPerThread);
}

}  // namespace
