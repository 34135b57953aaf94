// A client that stops pumping while notifications pour in from library threads: the sink never
// waits for it, the posts its queue refuses are counted, and once it pumps again it reads what
// the ring still holds, the newest 1,024 records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

#include "fault_fixture.h"
#include "support/client_window.h"
#include "norlen.h"
#include "platform/win.h"  // kNativeWin32
#include "plexom_sim.h"
#include "support/sender_threads.h"
#include "support/test_stamp.h"
#include "support/watchdog.h"

namespace {

constexpr int kSenders = 2;
constexpr int kPerSender = 10000;
constexpr std::size_t kTotal = kSenders * kPerSender;

using StoppedClientTest = FaultTest;

TEST_F(StoppedClientTest, SinkNeverWaitsAndTheClientLaterReadsTheNewestRecords) {
  Watchdog watchdog("stopped client", std::chrono::seconds(240));
  // How many posts succeed is the platform's: Windows and the emulation refuse while 10,000
  // messages wait; Wine has no such limit.
  const std::size_t nAccepted = QueueLimit(kTotal);
  if (!kNativeWin32) {
    ASSERT_EQ(10000u, nAccepted);
  }

  std::size_t nMessages = 0;
  std::vector<Stamp> pulled;
  int nBad = 0;
  ClientWindow window([&](UINT nMessage, WPARAM, LPARAM lParam) {
    if (nMessage != WM_QZNOTIFY) return;
    ++nMessages;
    Stamp stamp;
    if (PullStamp(static_cast<int>(lParam), &stamp) == Pulled::kStamp) {
      pulled.push_back(stamp);
    } else {
      ++nBad;
    }
  });
  ASSERT_NE(nullptr, window.Handle());
  ASSERT_EQ(1, QZMInit(window.Handle(), 0, "faults", nullptr));

  std::atomic<int> nFailedCalls{0};
  {
    SenderThreads senders(kSenders, [&](int nSender, int nSeq) {
      if (nSeq == kPerSender) return false;
      if (SendStamp({nSender, nSeq}) != 0) nFailedCalls.fetch_add(1);
      return true;
    });
    senders.Join();  // every call returns although nobody reads the queue
  }
  EXPECT_EQ(0, nFailedCalls.load());

  NorlenStats stats = ReadStats();
  uint64_t expected[10] = {};
  for (int nSeq = 0; nSeq < kPerSender; ++nSeq) expected[StampKind(nSeq)] += kSenders;
  for (int nKind = 0; nKind < 10; ++nKind)
    EXPECT_EQ(expected[nKind], stats.Recorded[nKind]) << nKind;
  EXPECT_EQ(nAccepted, stats.Posted);
  EXPECT_EQ(kTotal - nAccepted, stats.PostsFailed);
  EXPECT_EQ(kTotal - NORLEN_RING_CAPACITY, stats.OverwrittenUnread);

  // Pumping again: every accepted message names a slot, and each slot holds its newest record.
  ASSERT_TRUE(window.PumpUntil([&] { return nMessages == nAccepted; }, 120000));
  EXPECT_EQ(0, nBad);
  std::vector<std::set<int>> seqs(kSenders);
  for (const Stamp& stamp : pulled) seqs[stamp.nSender].insert(stamp.nSeq);
  std::size_t nDistinct = 0;
  for (int nSender = 0; nSender < kSenders; ++nSender) {
    const std::set<int>& got = seqs[nSender];
    nDistinct += got.size();
    if (got.empty()) continue;
    // A sender's calls follow each other, so the ring holds an unbroken run of its last ones.
    EXPECT_EQ(kPerSender - 1, *got.rbegin()) << nSender;
    EXPECT_EQ(static_cast<std::size_t>(kPerSender - *got.begin()), got.size()) << nSender;
  }
  EXPECT_EQ(static_cast<std::size_t>(NORLEN_RING_CAPACITY), nDistinct);

  // The client is back: the next notification is posted and read like any other.
  ASSERT_EQ(0, SendStamp({0, kPerSender}));
  ASSERT_TRUE(window.PumpUntil([&] { return nMessages == nAccepted + 1; }, 10000));
  ASSERT_FALSE(pulled.empty());
  EXPECT_EQ(kPerSender, pulled.back().nSeq);
  const NorlenStats after = ReadStats();
  EXPECT_EQ(nAccepted + 1, after.Posted);
  EXPECT_EQ(stats.PostsFailed, after.PostsFailed);
  EXPECT_EQ(stats.OverwrittenUnread, after.OverwrittenUnread) << "reading marks records read";
  EXPECT_EQ(0u, after.PullsRefused);
}

}  // namespace
