// Large record buffers kept for the next large answer: which are kept and handed out again,
// the bound on what is kept, and that an answer parsed into a kept buffer shows only its own
// records.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "answer_block.h"
#include "result/query_result.h"
#include "result/record_buffers.h"

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

class RecordBuffers : public testing::Test {
 protected:
  void SetUp() override { FreeKeptRecordBuffers(); }
  void TearDown() override { FreeKeptRecordBuffers(); }
};

struct ReuseCase {
  const char* pszName;
  std::size_t nGiven;  // capacity of the buffer given back
  std::size_t nAsked;  // size asked for afterwards
  bool bKept;          // the given buffer is kept at all
  bool bReused;        // the request gets it
};

class RecordBufferReuse : public RecordBuffers, public testing::WithParamInterface<ReuseCase> {};

TEST_P(RecordBufferReuse, HandsOutAKeptBufferOnlyWhenItFits) {
  const ReuseCase& c = GetParam();
  std::size_t nCapacity = 0;
  void* pGiven = TakeRecordBuffer(c.nGiven, &nCapacity);
  ASSERT_EQ(c.nGiven, nCapacity);
  GiveRecordBuffer(pGiven, nCapacity);
  EXPECT_EQ(c.bKept ? c.nGiven : 0, KeptRecordBufferBytes());

  void* pTaken = TakeRecordBuffer(c.nAsked, &nCapacity);
  if (c.bReused) {
    EXPECT_EQ(pGiven, pTaken);
    EXPECT_EQ(c.nGiven, nCapacity);
    EXPECT_EQ(0u, KeptRecordBufferBytes());
  } else {
    EXPECT_EQ(c.nAsked, nCapacity);
    EXPECT_EQ(c.bKept ? c.nGiven : 0, KeptRecordBufferBytes());
  }
  GiveRecordBuffer(pTaken, nCapacity);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RecordBufferReuse,
    testing::Values(ReuseCase{"SameSize", kMiB, kMiB, true, true},
                    ReuseCase{"SmallerWithinHalf", kMiB, kMiB / 2, true, true},
                    ReuseCase{"LessThanHalf", kMiB, kMiB / 2 - 1, true, false},
                    ReuseCase{"Larger", kMiB, kMiB + 1, true, false},
                    ReuseCase{"SmallestKept", kKeptBufferMinBytes, kKeptBufferMinBytes, true, true},
                    ReuseCase{"TooSmallToKeep", kKeptBufferMinBytes - 1, kKeptBufferMinBytes - 1,
                              false, false}),
    [](const testing::TestParamInfo<ReuseCase>& c) { return c.param.pszName; });

struct BoundCase {
  const char* pszName;
  int nBuffers;
  std::size_t nEach;
  std::size_t nKeptBytes;
};

class RecordBufferBound : public RecordBuffers, public testing::WithParamInterface<BoundCase> {};

TEST_P(RecordBufferBound, KeepsNoMoreThanTheBound) {
  const BoundCase& c = GetParam();
  std::vector<void*> buffers;
  std::size_t nCapacity = 0;
  for (int i = 0; i < c.nBuffers; ++i) buffers.push_back(TakeRecordBuffer(c.nEach, &nCapacity));
  for (void* p : buffers) GiveRecordBuffer(p, c.nEach);
  EXPECT_EQ(c.nKeptBytes, KeptRecordBufferBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RecordBufferBound,
    testing::Values(BoundCase{"ByBytes", 20, kMiB, kKeptBuffersMaxBytes},
                    BoundCase{"ByCount", kKeptBuffersMax + 4, kKeptBufferMinBytes,
                              kKeptBuffersMax* kKeptBufferMinBytes},
                    BoundCase{"LargerThanTheWholeBound", 1, kKeptBuffersMaxBytes + 1, 0}),
    [](const testing::TestParamInfo<BoundCase>& c) { return c.param.pszName; });

// A record block of nBytes whose bytes follow from nSeed.
Bytes Records(std::size_t nBytes, unsigned nSeed) {
  Bytes records(nBytes);
  for (std::size_t i = 0; i < nBytes; ++i) records[i] = static_cast<unsigned char>(i * 7 + nSeed);
  return records;
}

TEST_F(RecordBuffers, AnAnswerInAKeptBufferShowsOnlyItsOwnRecords) {
  constexpr uint32_t kRecSize = 64;
  const Bytes first = Records(kMiB, 1);
  {
    CQueryResult result;
    const ExactCopy block(AnswerBlock('1', kRecSize, 0, kMiB / kRecSize, first));
    result.Parse(0, block.Data(), block.Size());
  }
  ASSERT_EQ(kMiB, KeptRecordBufferBytes());

  // Three quarters of the size: it goes into the kept buffer, behind which the first answer's
  // bytes still lie.
  const Bytes second = Records(3 * kMiB / 4, 2);
  CQueryResult result;
  const ExactCopy block(AnswerBlock('1', kRecSize, 0, 3 * kMiB / 4 / kRecSize, second));
  result.Parse(0, block.Data(), block.Size());
  EXPECT_EQ(0u, KeptRecordBufferBytes());
  ASSERT_EQ(static_cast<int>(3 * kMiB / 4 / kRecSize), result.GetCount());
  Bytes out(second.size());
  ASSERT_EQ(1, result.GetRecords(out.data(), static_cast<unsigned long>(out.size())));
  EXPECT_EQ(second, out);
  EXPECT_EQ(0, result.GetRecords(out.data(), static_cast<unsigned long>(kMiB)));
}

}  // namespace
