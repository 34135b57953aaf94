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

// A ring of full size, written only through Record, the path every sink operation takes.
class NotifyRingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, ring.Allocate(NORLEN_RING_CAPACITY)); }

  unsigned RecordOne(int32_t nKind, unsigned char chFill = 0xAB, uint32_t nLength = 32) {
    return ring.Record(MakeRecord(nKind, nLength, chFill));
  }
  // The first payload byte of a slot, read as a pull reads it.
  int FirstByte(unsigned nSlot) {
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    int nKind = -1;
    if (!ring.Read(nSlot, buffer, &nKind)) return -1;
    return buffer[0];
  }

  CNotifyRing ring;
};

// Record n lands in slot n % 1024, and a read of every slot after the wrap finds the newest
// record of that slot: slots keep the order of the records, across the end and back at 0.
TEST_F(NotifyRingTest, SlotsRunFromZeroTo1023AndWrapToZeroInOrder) {
  const unsigned nPastTheEnd = 5;
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY + nPastTheEnd; ++i) {
    ASSERT_EQ(i % NORLEN_RING_CAPACITY, RecordOne(1, static_cast<unsigned char>(i % 251))) << i;
  }
  for (unsigned nSlot = 0; nSlot < NORLEN_RING_CAPACITY; ++nSlot) {
    const unsigned nRecord = nSlot < nPastTheEnd ? NORLEN_RING_CAPACITY + nSlot : nSlot;
    ASSERT_EQ(static_cast<int>(nRecord % 251), FirstByte(nSlot)) << "slot " << nSlot;
  }
}

TEST_F(NotifyRingTest, ReadCopiesExactlyLengthBytesAndKind) {
  const unsigned nSlot = RecordOne(3, 0x5A, 36);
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
  RecordOne(1);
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

TEST(NotifyRingWithoutStorage, RecordStoresNothingAndReadsAreRefused) {
  CNotifyRing ring;
  EXPECT_EQ(0u, ring.Record(MakeRecord(1, 32, 7)));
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

// The wrap overwrites the oldest slots, pulled or not; only the unpulled ones count as lost.
TEST_F(NotifyRingTest, OverwritingAnUnpulledRecordIsCountedAsLost) {
  NorlenCounters().Reset();
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY; ++i) RecordOne(1, 0x11);
  ASSERT_EQ(0x11, FirstByte(0));                    // pulled: its overwrite loses nothing
  for (int i = 0; i < 10; ++i) RecordOne(2, 0x22);  // overwrites slots 0..9
  for (unsigned nSlot = 0; nSlot < 10; ++nSlot) EXPECT_EQ(0x22, FirstByte(nSlot)) << nSlot;
  EXPECT_EQ(0x11, FirstByte(10)) << "the slot after the overwritten ones keeps its record";
  NorlenStats stats{};
  NorlenCounters().Snapshot(&stats);  // the ring counts in a block of its own
  EXPECT_EQ(9u, stats.OverwrittenUnread);
}

// What a ring counts reaches the stats while it has storage and after it let go of it, also for
// rings beyond the places for counter blocks (they count in the module's counters directly).
TEST(NotifyRingCounts, RecordsAreCountedWithTheRingAndAfterIt) {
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
    EXPECT_EQ(0u, stats.Posted) << "posts are the sink's to count";
    EXPECT_EQ(1u * nRings, stats.OverwrittenUnread) << "the fifth record of each overwrote one";
    for (CNotifyRing& ring : rings) ring.Free();
    NorlenStats after{};
    NorlenCounters().Snapshot(&after);
    EXPECT_EQ(0, std::memcmp(&stats, &after, sizeof(stats))) << "a freed ring's counts stay";
  }
}

}  // namespace
