// The pull from the shared ring, on a ring of the test's own: what it refuses, that it never
// hands out a torn record, and that a slot left half-written does not hold it for good.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "bridge/client/pull.h"

namespace {

class SharedPullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pRing.reset(new NorlenSharedRing());
    std::memset(static_cast<void*>(m_pRing.get()), 0, sizeof(NorlenSharedRing));
    m_pRing->nCapacity.store(NORLEN_RING_CAPACITY);
  }
  // Writes slot nSlot as the ring's writer does: the sequence word odd, the record, even again.
  void Write(unsigned nSlot, int32_t nKind, unsigned char nFill, uint32_t nLength) {
    std::atomic<uint32_t>& sequence = m_pRing->nSequence[nSlot];
    const uint32_t nSeq = sequence.load(std::memory_order_relaxed);
    sequence.store(nSeq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    NotifyRecord& record = m_pRing->records[nSlot];
    record.Kind = nKind;
    record.Length = nLength;
    std::memset(record.Payload, nFill, nLength);
    m_pRing->bUnread[nSlot] = 1;
    sequence.store(nSeq + 2, std::memory_order_release);
  }

  std::unique_ptr<NorlenSharedRing> m_pRing;
};

TEST_F(SharedPullTest, CopiesLengthBytesAndKindAndMarksTheSlotRead) {
  Write(1023, NORLEN_KIND_KEY_VALUE_1, 0x5A, 32);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  std::memset(buffer, 0xEE, sizeof(buffer));
  int nKind = -1;
  ASSERT_TRUE(bridge::PullShared(m_pRing.get(), 1023, buffer, &nKind));
  EXPECT_EQ(nKind, NORLEN_KIND_KEY_VALUE_1);
  EXPECT_EQ(buffer[31], 0x5A);
  EXPECT_EQ(buffer[32], 0xEE) << "no byte past Length";
  EXPECT_EQ(m_pRing->bUnread[1023], 0);
}

TEST_F(SharedPullTest, RefusesWithoutWritingAnything) {
  Write(0, NORLEN_KIND_KEY_VALUE_1, 0x5A, 32);
  struct Case {
    const char* name;
    int nSlot;
    bool bNoCapacity;
  } cases[] = {
      {"slot 1024", 1024, false},
      {"slot -1", -1, false},
      {"no sink holds the ring", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pRing->nCapacity.store(c.bNoCapacity ? 0 : NORLEN_RING_CAPACITY);
    unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    int nKind = -1;
    EXPECT_FALSE(bridge::PullShared(m_pRing.get(), c.nSlot, buffer, &nKind));
    EXPECT_EQ(nKind, -1);
    EXPECT_EQ(buffer[0], 0xEE);
  }
  int nKind = -1;
  m_pRing->nCapacity.store(NORLEN_RING_CAPACITY);
  EXPECT_FALSE(bridge::PullShared(nullptr, 0, nullptr, &nKind));
  EXPECT_FALSE(bridge::PullShared(m_pRing.get(), 0, nullptr, &nKind));
  EXPECT_EQ(nKind, -1);
}

// A writer that stopped in the middle of a record leaves its sequence word odd.
TEST_F(SharedPullTest, GivesUpOnASlotLeftHalfWritten) {
  Write(7, NORLEN_KIND_KEY_VALUE_1, 0x5A, 32);
  m_pRing->nSequence[7].fetch_add(1);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = -1;
  EXPECT_FALSE(bridge::PullShared(m_pRing.get(), 7, buffer, &nKind));
  EXPECT_EQ(nKind, -1);
  EXPECT_EQ(m_pRing->bUnread[7], 1) << "not marked read";
}

// Records whose bytes all equal their kind, rewritten as fast as one thread can: a pull that
// returns must hand out the bytes of one record.
TEST_F(SharedPullTest, NeverHandsOutATornRecord) {
  Write(3, 1, 1, NORLEN_PAYLOAD_CAPACITY);
  std::atomic<bool> bStop{false};
  std::thread writer([&] {
    for (unsigned n = 0; !bStop.load(std::memory_order_relaxed); ++n) {
      const auto nFill = static_cast<unsigned char>(n % 200 + 1);
      Write(3, nFill, nFill, NORLEN_PAYLOAD_CAPACITY);
    }
  });
  unsigned nTorn = 0;
  unsigned nPulled = 0;
  for (int i = 0; i < 200000; ++i) {
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    int nKind = -1;
    if (!bridge::PullShared(m_pRing.get(), 3, buffer, &nKind)) continue;
    ++nPulled;
    for (unsigned char byte : buffer) {
      if (byte != nKind) {
        ++nTorn;
        break;
      }
    }
  }
  bStop.store(true);
  writer.join();
  EXPECT_GT(nPulled, 0u);
  EXPECT_EQ(nTorn, 0u);
}

}  // namespace
