// The parser and the store when memory runs out. The program links the test heap, so that a
// test can make chosen allocations of its own thread fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "counters/counters.h"
#include "answer_block.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "result/query_result.h"
#include "support/test_heap.h"

namespace {

// Record bytes are allocated in whole records, and no bookkeeping allocation of the parser is
// a multiple of 40 bytes, so this size tells record memory apart.
constexpr std::size_t kRecSize = 40;
constexpr int kRecords = 1000;
std::atomic<int> g_nRecordAllocations{0};

bool IsRecordMemory(std::size_t nBytes) { return nBytes % kRecSize == 0; }

// Makes the allocations of the calling thread that pfnFails picks by their size fail while it
// lives.
class FailingAllocations {
 public:
  explicit FailingAllocations(bool (*pfnFails)(std::size_t))
      : m_heap((g_nRecordAllocations = 0,
                FailRule([pfnFails](long, std::size_t nBytes) { return pfnFails(nBytes); }))) {}

 private:
  CTestHeap m_heap;
};

// Record i holds its number in its first two bytes and then its low byte.
Bytes NumberedRecords() {
  Bytes records;
  for (int i = 0; i < kRecords; ++i) {
    records.push_back(static_cast<unsigned char>(i));
    records.push_back(static_cast<unsigned char>(i >> 8));
    records.insert(records.end(), kRecSize - 2, static_cast<unsigned char>(i));
  }
  return records;
}

Bytes RecordsOf(IMSGData& data) {
  Bytes buffer(static_cast<std::size_t>(data.GetRecSize()) *
               static_cast<std::size_t>(data.GetCount()));
  EXPECT_EQ(data.GetRecords(buffer.data(), static_cast<unsigned long>(buffer.size())), 1);
  return buffer;
}

TEST(ParseOutOfMemory, RecordsGoIntoPiecesWhenOneBufferCannotBeHad) {
  const ExactCopy block(AnswerBlock('1', kRecSize, 0, kRecords, NumberedRecords()));
  CQueryResult result;
  {
    FailingAllocations failing([](std::size_t n) { return n == kRecSize * kRecords; });
    EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
  }
  EXPECT_EQ(result.GetCount(), kRecords);
  EXPECT_EQ(result.GetRecSize(), static_cast<int>(kRecSize));
  EXPECT_EQ(RecordsOf(result), NumberedRecords());
}

TEST(ParseOutOfMemory, RecordsWithoutMemoryAreDroppedAndTheRestKept) {
  const ExactCopy block(AnswerBlock('1', kRecSize, 0, kRecords, NumberedRecords()));
  CQueryResult result;
  {
    // Large pieces never, smaller ones every second time.
    FailingAllocations failing([](std::size_t n) {
      return IsRecordMemory(n) && (n > 8000 || g_nRecordAllocations++ % 2 == 1);
    });
    EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
  }
  const int nCount = result.GetCount();
  EXPECT_GT(nCount, 0);
  EXPECT_LT(nCount, kRecords);
  EXPECT_EQ(result.GetRecSize(), static_cast<int>(kRecSize));
  // What is kept are whole records, in answer order, each read from its own place.
  const Bytes kept = RecordsOf(result);
  int nPrevious = -1;
  for (int i = 0; i < nCount; ++i) {
    const unsigned char* pRecord = kept.data() + static_cast<std::size_t>(i) * kRecSize;
    const int nNumber = pRecord[0] | pRecord[1] << 8;
    EXPECT_GT(nNumber, nPrevious);
    EXPECT_EQ(Bytes(pRecord + 2, pRecord + kRecSize),
              Bytes(kRecSize - 2, static_cast<unsigned char>(nNumber)));
    nPrevious = nNumber;
  }
}

TEST(ParseOutOfMemory, NothingToBeHadKeepsTheHeader) {
  const ExactCopy block(AnswerBlock('1', kRecSize, 10, kRecords, NumberedRecords()));
  CQueryResult result;
  {
    FailingAllocations failing([](std::size_t) { return true; });
    EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
  }
  EXPECT_EQ(result.GetRebuild(), '1');
  EXPECT_EQ(result.GetRecCount(), 10);
  EXPECT_EQ(result.GetCount(), 0);
  EXPECT_EQ(result.GetRecSize(), 0);
  EXPECT_EQ(result.GetRecords(nullptr, 0), 1);
}

TEST(StoreOutOfMemory, CreateResultFailsCleanly) {
  CCookieList cookies;
  CRKLog log;
  CQueryStore store(&cookies, &log);
  const uint64_t nStored = NorlenCounters().m_nResultsStored.load();
  CQueryResult* pResult;
  {
    FailingAllocations failing([](std::size_t) { return true; });
    pResult = store.CreateResult(5, 0);
  }
  EXPECT_EQ(pResult, nullptr);
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(NorlenCounters().m_nResultsStored.load(), nStored);
  {
    // The result can be had but the array cannot grow.
    FailingAllocations failing([](std::size_t n) { return n != sizeof(CQueryResult); });
    pResult = store.CreateResult(5, 0);
  }
  EXPECT_EQ(pResult, nullptr);
  EXPECT_FALSE(store.HoldsCookie(5));
  EXPECT_EQ(NorlenCounters().m_nResultsStored.load(), nStored);
}

}  // namespace
