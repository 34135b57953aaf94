// The client window goes away while notifications stream in, from sender threads and from the
// library's generated feed: every later post fails and is counted, nothing crashes, QZMFini
// still ends the library under the running stream, and a fresh start with a new window works.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fault_fixture.h"
#include "support/client_window.h"
#include "norlen.h"
#include "plexom_sim.h"
#include "support/sender_threads.h"
#include "support/test_stamp.h"
#include "support/watchdog.h"

namespace {

using WindowGoneTest = FaultTest;

constexpr int kSenders = 2;

// One call of a sender: mostly stamped records, now and then a text. Counts calls that began
// after the window was gone; ends the thread once the library has no sink any more.
struct Stream {
  std::atomic<bool> bGone{false};
  std::atomic<int> nAfterGone{0};
  std::atomic<int> nBadStatus{0};

  bool Send(int nSender, int nSeq) {
    const bool bAfterGone = bGone.load();
    static const std::string text(200, 'g');
    const long nStatus =
        nSeq % 16 == 15 ? PlexomSim_Notify(9, text.data(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, 0, nSeq, static_cast<long>(text.size()))
                        : SendStamp({nSender, nSeq});
    if (nStatus == -1) return false;
    if (nStatus != 0) nBadStatus.fetch_add(1);
    if (bAfterGone) nAfterGone.fetch_add(1);
    return true;
  }
};

TEST_F(WindowGoneTest, PostsToAGoneWindowFailAndAFreshStartDelivers) {
  Watchdog watchdog("window gone", std::chrono::seconds(240));
  int nTorn = 0;
  int nStamps = 0;
  auto window = std::make_unique<ClientWindow>([&](UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage != WM_QZNOTIFY || wParam == NORLEN_KIND_TEXT) return;
    Stamp stamp;
    const Pulled pulled = PullStamp(static_cast<int>(lParam), &stamp);
    nTorn += pulled == Pulled::kTorn ? 1 : 0;
    nStamps += pulled == Pulled::kStamp ? 1 : 0;
  });
  ASSERT_NE(nullptr, window->Handle());
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "faults", nullptr));
  PlexomSim_SetFeed(1);
  ASSERT_EQ(1, QZMsgConnect("ALPHA", 0));
  PlexomSim_SetAutoAnswer(0);  // answered by hand once the window is gone
  MSGParamQuery query = {"BID", "KEY", 20240102, 0, 3};
  unsigned long cookie = 0;
  ASSERT_EQ(1, QZMQuery(&query, &cookie));

  Stream stream;
  {
    SenderThreads senders(kSenders,
                          [&](int nSender, int nSeq) { return stream.Send(nSender, nSeq); });
    ASSERT_TRUE(window->PumpUntil([&] { return nStamps >= 300; }, 60000));
    window->Destroy();
    stream.bGone.store(true);
    ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, 0, nullptr, 0));
    ASSERT_TRUE(window->PumpUntil([&] { return stream.nAfterGone.load() >= 400; }, 60000));
    const int nAfterGone = stream.nAfterGone.load();
    EXPECT_GE(ReadStats().PostsFailed, static_cast<uint64_t>(nAfterGone) + 1)
        << "every post after the window went, the query's answer included, fails and counts";
  }
  PlexomSim_SetFeed(0);
  const NorlenStats quiet = QuietStats();
  EXPECT_EQ(PostsAttempted(quiet), quiet.Posted + quiet.PostsFailed);
  EXPECT_EQ(1u, quiet.CompletionsAccepted);
  EXPECT_EQ(0, nTorn);
  EXPECT_EQ(0, stream.nBadStatus.load());

  // QZMFini while the stream runs on: it returns, and afterwards no call finds a sink.
  PlexomSim_SetFeed(1);
  {
    SenderThreads senders(kSenders,
                          [&](int nSender, int nSeq) { return stream.Send(nSender, nSeq); });
    const int nRunning = stream.nAfterGone.load() + 100;
    ASSERT_TRUE(window->PumpUntil([&] { return stream.nAfterGone.load() >= nRunning; }, 60000));
    QZMFini();
    EXPECT_EQ(0, PlexomSim_SinkCount());
    ASSERT_TRUE(window->PumpUntil([&] { return senders.Ended() == kSenders; }, 30000));
  }
  window.reset();
  PlexomSim_Reset();

  // A fresh start on a new window: every notification arrives, in order and whole.
  std::vector<Stamp> pulled;
  std::vector<unsigned long> answered;
  window = std::make_unique<ClientWindow>([&](UINT nMessage, WPARAM, LPARAM lParam) {
    Stamp stamp;
    if (nMessage == WM_QZREQNOTIFY) {
      answered.push_back(static_cast<unsigned long>(lParam));
    } else if (PullStamp(static_cast<int>(lParam), &stamp) == Pulled::kStamp) {
      pulled.push_back(stamp);
    }
  });
  ASSERT_NE(nullptr, window->Handle());
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "faults again", nullptr));
  const int nFresh = 40;
  for (int nSeq = 0; nSeq < nFresh; ++nSeq) ASSERT_EQ(0, SendStamp({7, nSeq}));
  ASSERT_EQ(1, QZMQuery(&query, &cookie));
  ASSERT_TRUE(window->PumpUntil(
      [&] { return pulled.size() == static_cast<std::size_t>(nFresh) && answered.size() == 1; },
      30000));
  for (int nSeq = 0; nSeq < nFresh; ++nSeq) {
    EXPECT_EQ(7, pulled[nSeq].nSender);
    EXPECT_EQ(nSeq, pulled[nSeq].nSeq);
  }
  EXPECT_EQ(cookie, answered[0]);
  EXPECT_EQ(1, QZMRelease(cookie));
  const NorlenStats fresh = ReadStats();
  EXPECT_EQ(static_cast<uint64_t>(nFresh) + 1, fresh.Posted);
  EXPECT_EQ(0u, fresh.PostsFailed);
}

}  // namespace
