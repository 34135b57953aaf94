#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "counters/counters.h"
#include "notify/notify_ring.h"

namespace {

NotifyRecord MakeRecord(int32_t nKind, uint32_t nLength, unsigned char chFill) {
  NotifyRecord record;
  std::memset(&record, 0, sizeof(record));
  record.Kind = nKind;
  record.Length = nLength;
  std::memset(record.Payload, chFill, nLength);
  return record;
}

class NotifyRingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, ring.Allocate(NORLEN_RING_CAPACITY)); }

  unsigned PushOne(int32_t nKind, unsigned char chFill = 0xAB, uint32_t nLength = 32) {
    const NotifyRecord record = MakeRecord(nKind, nLength, chFill);
    return ring.Push(&record, 1);
  }

  CNotifyRing ring;
};

TEST_F(NotifyRingTest, SlotsRunFromZeroTo1023AndWrapToZero) {
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY; ++i) ASSERT_EQ(i, PushOne(1));
  EXPECT_EQ(0u, PushOne(2));
  EXPECT_EQ(1u, PushOne(3));
}

TEST_F(NotifyRingTest, ReadCopiesExactlyLengthBytesAndKind) {
  const unsigned nSlot = PushOne(3, 0x5A, 36);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  std::memset(buffer, 0xEE, sizeof(buffer));
  int nKind = -1;
  ASSERT_TRUE(ring.Read(nSlot, buffer, &nKind));
  EXPECT_EQ(3, nKind);
  for (int i = 0; i < 36; ++i) ASSERT_EQ(0x5A, buffer[i]) << i;
  EXPECT_EQ(0xEE, buffer[36]) << "nothing is appended after Length bytes";

  // A slot can be read again and gives the same bytes.
  unsigned char again[NORLEN_PAYLOAD_CAPACITY];
  ASSERT_TRUE(ring.Read(nSlot, again, &nKind));
  EXPECT_EQ(0, std::memcmp(buffer, again, 36));
}

TEST_F(NotifyRingTest, OutOfRangeSlotsWriteNothing) {
  PushOne(1);
  for (unsigned nSlot : {1024u, 0xFFFFFFFFu /* -1 */, 0x80000000u}) {
    unsigned char buffer[4] = {1, 2, 3, 4};
    int nKind = 77;
    EXPECT_FALSE(ring.Read(nSlot, buffer, &nKind)) << nSlot;
    EXPECT_EQ(77, nKind);
    EXPECT_EQ(1, buffer[0]);
  }
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  EXPECT_TRUE(ring.Read(1023, buffer, &nKind)) << "the last slot reads";
}

TEST_F(NotifyRingTest, UnwrittenSlotGivesKindZeroAndNoBytes) {
  unsigned char buffer[4] = {9, 9, 9, 9};
  int nKind = 42;
  ASSERT_TRUE(ring.Read(500, buffer, &nKind));
  EXPECT_EQ(0, nKind);
  EXPECT_EQ(9, buffer[0]);
}

TEST_F(NotifyRingTest, BatchAcrossTheEndWrapsAndReturnsLastSlot) {
  for (int i = 0; i < 1022; ++i) PushOne(1);
  NotifyRecord batch[3] = {MakeRecord(4, 8, 1), MakeRecord(4, 8, 2), MakeRecord(4, 8, 3)};
  EXPECT_EQ(0u, ring.Push(batch, 3));
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  const unsigned char expected[3] = {1, 2, 3};
  const unsigned slots[3] = {1022, 1023, 0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ring.Read(slots[i], buffer, &nKind));
    EXPECT_EQ(expected[i], buffer[0]) << slots[i];
  }
  EXPECT_EQ(1u, PushOne(1)) << "the write position is 1 after the batch";
}

TEST_F(NotifyRingTest, BatchLongerThanTheRingStoresOnlyOneRing) {
  std::vector<NotifyRecord> batch(NORLEN_RING_CAPACITY + 5);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i] = MakeRecord(1, 4, static_cast<unsigned char>(i % 251));
  }
  EXPECT_EQ(1023u, ring.Push(batch.data(), static_cast<unsigned>(batch.size())));
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  ASSERT_TRUE(ring.Read(0, buffer, &nKind));
  EXPECT_EQ(0, buffer[0]) << "record 0 of the batch, not record 1024";
}

TEST_F(NotifyRingTest, PushOfNothingReturnsTheLastSlot) {
  PushOne(1);
  PushOne(1);
  EXPECT_EQ(1u, ring.Push(nullptr, 0));
}

TEST(NotifyRingWithoutStorage, PushStoresNothingAndReadsAreRefused) {
  CNotifyRing ring;
  NotifyRecord record = MakeRecord(1, 32, 7);
  EXPECT_EQ(0u, ring.Push(&record, 1));
  unsigned char buffer[4] = {5, 5, 5, 5};
  int nKind = 3;
  EXPECT_FALSE(ring.Read(0, buffer, &nKind));
  EXPECT_EQ(3, nKind);
  EXPECT_EQ(5, buffer[0]);
}

TEST(NotifyRingWithoutStorage, FreeTwiceIsHarmless) {
  CNotifyRing ring;
  ASSERT_EQ(1, ring.Allocate(16));
  ring.Free();
  ring.Free();
  EXPECT_EQ(0u, ring.Capacity());
}

TEST_F(NotifyRingTest, OverwritingAnUnpulledRecordIsCountedAsLost) {
  NorlenCounters().Reset();
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY; ++i) PushOne(1);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = 0;
  ASSERT_TRUE(ring.Read(0, buffer, &nKind));  // pulled: its overwrite loses nothing
  for (int i = 0; i < 10; ++i) PushOne(2);    // overwrites slots 0..9
  NorlenStats stats{};
  NorlenCounters().Snapshot(&stats);  // the ring counts in a block of its own
  EXPECT_EQ(9u, stats.OverwrittenUnread);
}

// What a ring counts reaches the stats while it has storage and after it let go of it, also for
// rings beyond the places for counter blocks (they count in the module's counters directly).
TEST(NotifyRingCounts, RecordsAndPostsAreCountedWithTheRingAndAfterIt) {
  for (const int nRings : {1, CNorlenCounters::kMaxBlocks + 3}) {
    SCOPED_TRACE(nRings);
    NorlenCounters().Reset();
    std::vector<CNotifyRing> rings(static_cast<std::size_t>(nRings));
    for (CNotifyRing& ring : rings) ASSERT_EQ(1, ring.Allocate(4));
    for (CNotifyRing& ring : rings) {
      for (int32_t nKind : {1, 1, 3, 3, 3}) ring.Record(MakeRecord(nKind, 4, 0));
    }
    CNotifyRing bare;  // no storage: counted all the same
    bare.Record(MakeRecord(9, 4, 0));
    NorlenStats stats{};
    NorlenCounters().Snapshot(&stats);
    EXPECT_EQ(2u * nRings, stats.Recorded[1]);
    EXPECT_EQ(3u * nRings, stats.Recorded[3]);
    EXPECT_EQ(1u, stats.Recorded[9]);
    EXPECT_EQ(5u * nRings + 1, stats.Posted);
    EXPECT_EQ(1u * nRings, stats.OverwrittenUnread) << "the fifth record of each overwrote one";
    for (CNotifyRing& ring : rings) ring.Free();
    NorlenStats after{};
    NorlenCounters().Snapshot(&after);
    EXPECT_EQ(0, std::memcmp(&stats, &after, sizeof(stats))) << "a freed ring's counts stay";
  }
}

}  // namespace
