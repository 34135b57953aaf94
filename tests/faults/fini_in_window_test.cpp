// QZMFini called from inside the window procedure, on a WM_QZNOTIFY, while sender threads are
// blocked in PlexomSim_Notify and library threads run sink operations: the stop waits for those
// calls without deadlock, leaves no sink registered, and later pulls find nothing to read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "fault_fixture.h"
#include "support/client_window.h"
#include "norlen.h"
#include "plexom_sim.h"
#include "support/sender_threads.h"
#include "support/test_stamp.h"
#include "support/watchdog.h"

namespace {

using FiniInWindowTest = FaultTest;

constexpr int kSenders = 4;
constexpr int kRounds = 3;

TEST_F(FiniInWindowTest, StopFromTheWindowProcedureWaitsForSinkCallsWithoutDeadlock) {
  const std::string text(4096, 't');  // a text keeps its call in the sink a little longer
  for (int nRound = 0; nRound < kRounds; ++nRound) {
    SCOPED_TRACE(nRound);
    Watchdog watchdog("QZMFini in the window procedure", std::chrono::seconds(120));
    std::atomic<int> nInCall{0};
    int nNotifies = 0;
    int nInCallAtFini = -1;
    bool bStopped = false;
    int nReadAfterStop = 0;
    ClientWindow window([&](UINT nMessage, WPARAM wParam, LPARAM lParam) {
      if (nMessage != WM_QZNOTIFY) return;
      const int nId = static_cast<int>(lParam);
      if (bStopped) {
        // Messages of the stopped library are still queued: they must find nothing.
        Stamp stamp;
        const bool bRead = wParam == NORLEN_KIND_TEXT ? QZMGetTextLength(nId) != 0
                                                      : PullStamp(nId, &stamp) != Pulled::kRefused;
        nReadAfterStop += bRead ? 1 : 0;
        return;
      }
      if (wParam != NORLEN_KIND_TEXT) {
        Stamp stamp;
        PullStamp(nId, &stamp);
      }
      if (++nNotifies < 200) return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (nInCall.load() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      nInCallAtFini = nInCall.load();
      QZMFini();
      bStopped = true;
    });
    ASSERT_NE(nullptr, window.Handle());
    ASSERT_EQ(1, QZMInit(window.Handle(), 0, "faults", nullptr));
    SenderThreads senders(kSenders, [&](int nSender, int nSeq) {
      nInCall.fetch_add(1);
      const long nStatus = nSeq % 8 == 7
                               ? PlexomSim_Notify(9, text.data(), static_cast<int>(text.size()),
                                                  nullptr, 0, nullptr, 0, nSeq, 0)
                               : SendStamp({nSender, nSeq});
      nInCall.fetch_sub(1);
      return nStatus != -1;  // -1: the library has no sink any more
    });
    ASSERT_TRUE(window.PumpUntil([&] { return bStopped && senders.Ended() == kSenders; }, 60000));
    senders.Join();
    EXPECT_GE(nInCallAtFini, 2) << "the stop is to meet calls under way";
    EXPECT_EQ(0, PlexomSim_SinkCount());
    window.PumpUntil([] { return false; }, 50);
    EXPECT_EQ(0, nReadAfterStop);
    NorlenStats stats;
    EXPECT_EQ(0, QZMGetStats(&stats, sizeof(stats)));
  }
}

}  // namespace
