// The store's reads (Find, CopyInfo, CopyRecords): which result a by-cookie read gets, that
// the caller's memory is left alone without one, and that a release with a purge behind it
// cannot delete the result under the copy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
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

// The value CopyInfo reports for the cookie, or -1 when it served nothing; a read that serves
// nothing must leave the caller's struct as it was.
int ValueOf(CQueryStore& store, unsigned long cookie) {
  NorlenQueryInfo info;
  std::memset(&info, 0xA5, sizeof(info));
  if (store.CopyInfo(cookie, &info, sizeof(info)) == 0) {
    const unsigned char* pByte = reinterpret_cast<const unsigned char*>(&info);
    for (std::size_t i = 0; i < sizeof(info); ++i) EXPECT_EQ(0xA5, pByte[i]) << i;
    return -1;
  }
  EXPECT_EQ(sizeof(info), info.cbSize);
  return info.Value;
}

class StoreReadsTest : public ::testing::Test {
 protected:
  // What every store is handed: the outstanding cookies and a log that keeps no lines.
  CCookieList m_cookies;
  CRKLog m_log;
};

TEST_F(StoreReadsTest, ServeTheFirstUnreleasedParsedResultOfTheCookie) {
  CQueryStore store(&m_cookies, &m_log);
  CQueryResult* pFirst = Stored(store, 5, 51, true);
  Stored(store, 5, 52, true);
  Stored(store, 6, 61, false);
  EXPECT_EQ(51, ValueOf(store, 5));
  EXPECT_EQ(-1, ValueOf(store, 6)) << "still being parsed";
  EXPECT_EQ(-1, ValueOf(store, 7)) << "no such cookie";
  CQueryStore::CServed served = {};
  ASSERT_EQ(1, store.Find(5, &served));
  EXPECT_EQ(static_cast<IMSGData*>(pFirst), served.pData);
  EXPECT_EQ(pFirst->GetCount(), served.nCount);
  EXPECT_EQ(pFirst->GetRecCount(), served.nRecCount);
  EXPECT_EQ(pFirst->GetRebuild(), served.chRebuild);
  unsigned char records[8] = {};
  EXPECT_EQ(0, store.CopyRecords(6, records, sizeof(records))) << "still being parsed";
  EXPECT_EQ(0, records[0]) << "the buffer is left alone";

  ASSERT_EQ(1, store.MarkReleased(5));
  EXPECT_EQ(52, ValueOf(store, 5)) << "the released first one is skipped";
  Stored(store, 8, 81, true);
  ASSERT_EQ(1, store.MarkReleased(8));
  EXPECT_EQ(-1, ValueOf(store, 8)) << "a released result is not served";
  served.pData = nullptr;
  EXPECT_EQ(0, store.Find(8, &served));
  EXPECT_EQ(nullptr, served.pData);
}

TEST_F(StoreReadsTest, CopyInfoFillsOnlyTheBytesAskedFor) {
  CQueryStore store(&m_cookies, &m_log);
  Stored(store, 5, 51, true);
  NorlenQueryInfo info;
  std::memset(&info, 0xA5, sizeof(info));
  ASSERT_EQ(1, store.CopyInfo(5, &info, 8));
  EXPECT_EQ(8u, info.cbSize);
  EXPECT_EQ(51, info.Value);
  EXPECT_EQ(static_cast<int32_t>(0xA5A5A5A5u), info.RecCount) << "beyond the bytes asked for";
}

// A reader copies a cookie's result again and again, through each of the three reads, while
// another thread releases each result and purges it at once: under ASan a read of a deleted
// result fails, under TSan the race itself does.
TEST_F(StoreReadsTest, ReleaseAndPurgeWaitForARunningRead) {
  constexpr unsigned long kCookies = 2000;
  CQueryStore store(&m_cookies, &m_log);
  for (unsigned long cookie = 1; cookie <= kCookies; ++cookie) Stored(store, cookie, 7, true);
  std::atomic<unsigned long> nCurrent{1};
  std::atomic<bool> bDone{false};
  std::thread reader([&] {
    unsigned char buffer[8];
    NorlenQueryInfo info;
    CQueryStore::CServed served;
    for (unsigned n = 0; !bDone; ++n) {
      const unsigned long cookie = nCurrent.load();
      switch (n % 3) {
        case 0:
          if (store.CopyRecords(cookie, buffer, sizeof(buffer)) == 1) {
            EXPECT_EQ(0x11, buffer[0]);
            EXPECT_EQ(0x88, buffer[7]);
          }
          break;
        case 1:
          if (store.CopyInfo(cookie, &info, sizeof(info)) == 1) {
            EXPECT_EQ(7, info.Value);
          }
          break;
        default:
          if (store.Find(cookie, &served) == 1) {
            EXPECT_EQ(2, served.nCount);
          }
          break;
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
