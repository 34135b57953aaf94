// CQueryStore::ReadServed: which result a by-cookie read gets, and that a release with a purge
// behind it cannot delete the result under the read.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "answer_block.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "result/query_result.h"

namespace {

CQueryResult* Stored(CQueryStore& store, unsigned long cookie, long nValue, bool bParsed) {
  CQueryResult* pResult = store.CreateResult(cookie, 0);
  if (pResult == nullptr) return nullptr;
  const Bytes block = WorkedExample();
  pResult->Parse(nValue, block.data(), static_cast<unsigned long>(block.size()));
  if (bParsed) store.MarkParsed(pResult);
  return pResult;
}

// Reports the value of the result it was handed (its context counts the calls).
int ValueOf(CQueryResult& result, void* pContext) noexcept {
  ++*static_cast<int*>(pContext);
  return result.GetValue();
}

class ReadServedTest : public ::testing::Test {
 protected:
  // What every store is handed: the outstanding cookies and a log that keeps no lines.
  CCookieList m_cookies;
  CRKLog m_log;
};

TEST_F(ReadServedTest, ServesTheFirstUnreleasedParsedResultOfTheCookie) {
  CQueryStore store(&m_cookies, &m_log);
  Stored(store, 5, 51, true);
  Stored(store, 5, 52, true);
  Stored(store, 6, 61, false);
  int nCalls = 0;
  EXPECT_EQ(51, store.ReadServed(5, ValueOf, &nCalls));
  EXPECT_EQ(0, store.ReadServed(6, ValueOf, &nCalls)) << "still being parsed";
  EXPECT_EQ(0, store.ReadServed(7, ValueOf, &nCalls)) << "no such cookie";
  EXPECT_EQ(1, nCalls) << "called only for a served result";

  ASSERT_EQ(1, store.MarkReleased(5));
  EXPECT_EQ(52, store.ReadServed(5, ValueOf, &nCalls)) << "the released first one is skipped";
  Stored(store, 8, 81, true);
  ASSERT_EQ(1, store.MarkReleased(8));
  EXPECT_EQ(0, store.ReadServed(8, ValueOf, &nCalls)) << "a released result is not served";
  EXPECT_EQ(2, nCalls);
}

// Copies the records, as QZMGetQueryRecords does.
int CopyRecords(CQueryResult& result, void* pContext) noexcept {
  auto* pBuffer = static_cast<unsigned char*>(pContext);
  return result.GetRecords(pBuffer, 8);
}

// A reader copies a cookie's records again and again while another thread releases each
// result and purges it at once: under ASan a read of a deleted result fails, under TSan the
// race itself does.
TEST_F(ReadServedTest, ReleaseAndPurgeWaitForARunningRead) {
  constexpr unsigned long kCookies = 2000;
  CQueryStore store(&m_cookies, &m_log);
  for (unsigned long cookie = 1; cookie <= kCookies; ++cookie) Stored(store, cookie, 7, true);
  std::atomic<unsigned long> nCurrent{1};
  std::atomic<bool> bDone{false};
  std::thread reader([&] {
    unsigned char buffer[8];
    while (!bDone) {
      if (store.ReadServed(nCurrent.load(), CopyRecords, buffer) == 1) {
        EXPECT_EQ(0x11, buffer[0]);
        EXPECT_EQ(0x88, buffer[7]);
      }
    }
  });
  for (unsigned long cookie = 1; cookie <= kCookies; ++cookie) {
    nCurrent = cookie;
    std::this_thread::yield();
    store.MarkReleased(cookie);
    store.OnTick();
  }
  bDone = true;
  reader.join();
  EXPECT_FALSE(store.HoldsCookie(kCookies));
}

}  // namespace
