#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "counters/counters.h"
#include "query/answer_block.h"
#include "query/query_store.h"
#include "query/wait_until.h"
#include "result/query_result.h"

namespace {

int64_t Stored() { return static_cast<int64_t>(NorlenCounters().m_nResultsStored.load()); }
int64_t Purged() { return static_cast<int64_t>(NorlenCounters().m_nResultsPurged.load()); }

// What the completion handler does: store, parse, then tell the store it is done.
CQueryResult* Complete(CQueryStore& store, unsigned long cookie) {
  CQueryResult* pResult = store.CreateResult(cookie, 0);
  if (pResult == nullptr) return nullptr;
  const Bytes block = WorkedExample();
  pResult->Parse(7, block.data(), static_cast<unsigned long>(block.size()));
  store.MarkParsed(pResult);
  return pResult;
}

class QueryStoreTest : public ::testing::Test {
 protected:
  int64_t m_nStoredBefore = Stored();
  int64_t m_nPurgedBefore = Purged();
};

TEST_F(QueryStoreTest, LookupsTakeTheFirstResultOfACookieStillHeld) {
  CQueryStore store;
  CQueryResult* pFirst = Complete(store, 5);
  CQueryResult* pSecond = Complete(store, 5);
  CQueryResult* pOther = Complete(store, 6);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, pFirst);
  EXPECT_EQ(store.Find(5), pFirst);
  EXPECT_EQ(store.Find(6), pOther);
  EXPECT_EQ(store.Find(7), nullptr);
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_FALSE(store.HoldsCookie(7));
  // Each release lets go of the first result still held; a released one is never handed out.
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_TRUE(pFirst->IsReleased());
  EXPECT_FALSE(pSecond->IsReleased());
  EXPECT_EQ(store.Find(5), pSecond);
  EXPECT_EQ(store.MarkReleased(5), 1);
  EXPECT_TRUE(pSecond->IsReleased());
  EXPECT_EQ(store.Find(5), nullptr);
  EXPECT_EQ(store.MarkReleased(5), 1);  // all released: marked again, still found
  EXPECT_TRUE(store.HoldsCookie(5));
  EXPECT_EQ(store.MarkReleased(7), 0);
  EXPECT_EQ(Stored() - m_nStoredBefore, 3);
}

TEST_F(QueryStoreTest, FailedCompletionStoresNothing) {
  CQueryStore store;
  EXPECT_EQ(store.CreateResult(5, -2), nullptr);
  EXPECT_EQ(store.CreateResult(5, 1), nullptr);
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(Stored(), m_nStoredBefore);
}

TEST_F(QueryStoreTest, ReleasedResultWaitsUntilParsed) {
  CQueryStore store;
  CQueryResult* pResult = store.CreateResult(5, 0);
  ASSERT_NE(pResult, nullptr);
  EXPECT_EQ(store.MarkReleased(5), 1);
  store.OnTick();
  EXPECT_EQ(store.Find(5), nullptr) << "not served while its answer may still be parsed";
  EXPECT_TRUE(store.HoldsCookie(5));
  store.MarkParsed(pResult);
  store.OnTick();
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(Purged() - m_nPurgedBefore, 1);
  EXPECT_EQ(Stored(), m_nStoredBefore);
}

TEST_F(QueryStoreTest, TickPurgesEveryReleasedResultAndKeepsTheOrder) {
  CQueryStore store;
  for (unsigned long cookie : {1ul, 2ul, 3ul, 2ul, 4ul}) Complete(store, cookie);
  CQueryResult* pSecondTwo = nullptr;
  {
    // The second result of cookie 2 is the one after cookie 3's.
    CQueryResult* pFirstTwo = store.Find(2);
    store.MarkReleased(2);
    store.OnTick();
    pSecondTwo = store.Find(2);
    EXPECT_NE(pSecondTwo, pFirstTwo);
    EXPECT_NE(pSecondTwo, nullptr);
  }
  EXPECT_EQ(Purged() - m_nPurgedBefore, 1);
  for (unsigned long cookie : {1ul, 3ul, 4ul}) store.MarkReleased(cookie);
  store.OnTick();
  EXPECT_EQ(Purged() - m_nPurgedBefore, 4);
  EXPECT_FALSE(store.HoldsCookie(1));
  EXPECT_FALSE(store.HoldsCookie(3));
  EXPECT_FALSE(store.HoldsCookie(4));
  EXPECT_EQ(store.Find(2), pSecondTwo);
  EXPECT_EQ(Stored() - m_nStoredBefore, 1);
  store.OnTick();  // nothing released: nothing goes
  EXPECT_EQ(Stored() - m_nStoredBefore, 1);
}

TEST_F(QueryStoreTest, DestructorDeletesEveryResult) {
  auto* pStore = new CQueryStore;
  Complete(*pStore, 1);
  Complete(*pStore, 2);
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
  CQueryStore store;
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  Complete(store, 5);
  Complete(store, 6);
  store.MarkReleased(5);
  EXPECT_TRUE(WaitUntil([&] { return !store.HoldsCookie(5); }));
  EXPECT_TRUE(store.HoldsCookie(6));
  store.StopPurge();
  store.MarkReleased(6);
  Pause(50);
  EXPECT_TRUE(store.HoldsCookie(6));  // no worker, no purge
}

TEST_F(QueryStoreTest, SecondStartPurgeReplacesTheWorker) {
  CQueryStore store;
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  ASSERT_EQ(store.StartPurge(), 1);
  store.StopPurge();
  // Had the first worker been left running, it would purge this.
  Complete(store, 5);
  store.MarkReleased(5);
  Pause(50);
  EXPECT_TRUE(store.HoldsCookie(5));
}

// Several completion threads store, parse and mark while a purge ticks every millisecond and a
// client thread looks results up. Half of the results are released before their parse has
// finished; none may be deleted under the parse (ASan) and nothing may race (TSan).
TEST_F(QueryStoreTest, StressWithPurgeRunning) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1000;
  CQueryStore store;
  store.m_nPurgeInterval = 1;
  ASSERT_EQ(store.StartPurge(), 1);
  std::atomic<bool> bDone{false};
  std::thread client([&] {
    unsigned long cookie = 1;
    while (!bDone) {
      store.Find(cookie);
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
