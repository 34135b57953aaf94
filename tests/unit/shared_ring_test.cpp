// A ring whose storage another process maps too (the 64-bit library's host offers it): the
// records land there, each under its sequence word, one ring holds it at a time, and a read
// that the other side marks counts as a read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "counters/counters.h"
#include "notify/notify_ring.h"
#include "notify/shared_ring.h"

namespace {

NotifyRecord MakeRecord(int32_t nKind, unsigned char chFill) {
  NotifyRecord record;
  std::memset(&record, 0, sizeof(record));
  record.Kind = nKind;
  record.Length = 32;
  std::memset(record.Payload, chFill, record.Length);
  return record;
}

class SharedRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pShared.reset(new NorlenSharedRing());
    std::memset(static_cast<void*>(m_pShared.get()), 0xCD, sizeof(NorlenSharedRing));
    for (auto& sequence : m_pShared->nSequence) sequence.store(6);
    m_pShared->nCapacity.store(0);
    ASSERT_TRUE(OfferSharedRing(m_pShared.get()));
  }
  void TearDown() override { OfferSharedRing(nullptr); }

  std::unique_ptr<NorlenSharedRing> m_pShared;
};

TEST_F(SharedRingTest, RecordsLandInTheOfferedStorageEachUnderItsSequenceWord) {
  CNotifyRing ring;
  ASSERT_EQ(1, ring.Allocate(NORLEN_RING_CAPACITY));
  EXPECT_EQ(m_pShared->nCapacity.load(), NORLEN_RING_CAPACITY);
  // Zeroed, each slot under its word: a reader in the middle of a copy sees it change.
  EXPECT_EQ(m_pShared->records[5].Kind, 0);
  EXPECT_EQ(m_pShared->records[5].Length, 0u);
  EXPECT_EQ(m_pShared->nSequence[5].load(), 8u);

  ASSERT_EQ(0u, ring.Record(MakeRecord(3, 0x5A)));
  EXPECT_EQ(m_pShared->records[0].Kind, 3);
  EXPECT_EQ(m_pShared->records[0].Payload[31], 0x5A);
  EXPECT_EQ(m_pShared->bUnread[0], 1);
  EXPECT_EQ(m_pShared->nSequence[0].load(), 10u) << "even again, two on";
  EXPECT_EQ(m_pShared->nSequence[1].load(), 8u);

  ring.Free();
  EXPECT_EQ(m_pShared->nCapacity.load(), 0u) << "a pull now finds no ring";
}

TEST_F(SharedRingTest, OneRingHoldsTheStorageAtATime) {
  {
    CNotifyRing first;
    ASSERT_EQ(1, first.Allocate(NORLEN_RING_CAPACITY));
    EXPECT_FALSE(OfferSharedRing(nullptr)) << "not withdrawn while held";
    CNotifyRing second;
    ASSERT_EQ(1, second.Allocate(NORLEN_RING_CAPACITY));
    second.Record(MakeRecord(4, 0x11));
    EXPECT_EQ(m_pShared->records[0].Kind, 0) << "the second ring keeps its own";
  }
  CNotifyRing next;  // the first gave it back at its end
  ASSERT_EQ(1, next.Allocate(NORLEN_RING_CAPACITY));
  next.Record(MakeRecord(4, 0x11));
  EXPECT_EQ(m_pShared->records[0].Kind, 4);
}

// The 64-bit side marks its pulls in the storage: an overwrite of a slot it read is no loss.
TEST_F(SharedRingTest, ASlotMarkedReadByTheOtherSideIsNoUnreadLoss) {
  CNotifyRing ring;
  ASSERT_EQ(1, ring.Allocate(NORLEN_RING_CAPACITY));
  NorlenCounters().Reset();
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY; ++i) ring.Record(MakeRecord(1, 0x22));
  m_pShared->bUnread[0] = 0;
  ring.Record(MakeRecord(1, 0x33));
  ring.Record(MakeRecord(1, 0x33));
  NorlenStats stats{};
  NorlenCounters().Snapshot(&stats);
  EXPECT_EQ(1u, stats.OverwrittenUnread);
}

}  // namespace
