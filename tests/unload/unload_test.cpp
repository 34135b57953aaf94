// Freeing the library while a client is alive, notifications arrive, answers are parsed and the
// purge worker runs: the library ends its client first, so nothing hangs, nothing crashes, and no
// notification reaches the unloaded code.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/library_module.h"
#include "message_window.h"
#include "plexom_sim.h"
#include "support/watchdog.h"

namespace {

TEST(UnloadTest, FreeingALiveLibraryEndsItsClientFirst) {
  MessageWindow window(nullptr);  // answers nothing: messages are only ever read, never pulled
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LoadedNorlen norlen;
    ASSERT_NO_FATAL_FAILURE(LoadNorlen(NORLEN_MODULE, &norlen));
    PlexomSim_Reset();
    ASSERT_EQ(1, norlen.pInit(hWnd, 0, "unload", nullptr));
    ASSERT_EQ(1, PlexomSim_SinkCount());

    // Notifications and query answers keep arriving from other threads while the library goes.
    std::atomic<bool> bStop{false};
    std::atomic<long> nAfterUnload{0};
    std::atomic<bool> bUnloaded{false};
    std::thread sender([&] {
      while (!bStop.load()) {
        // Read first: a call that starts after the unload has returned must find no sink.
        const bool bAfterUnload = bUnloaded.load();
        const long nStatus = PlexomSim_Notify(1, "ID", 2, "KEY", 3, nullptr, 0, 1, 0);
        if (bAfterUnload && nStatus != -1) nAfterUnload.fetch_add(1);
      }
    });
    MSGParamQuery q = {"B", "K", 1, 1, 1};
    unsigned long cookie = 0;
    norlen.pQuery(&q, &cookie);
    Sleep(30);
    window.Pump(INT_MAX);
    FreeLibrary(norlen.hModule);  // without QZMFini
    bUnloaded.store(true);
    EXPECT_EQ(0, PlexomSim_SinkCount());
    Sleep(30);
    bStop.store(true);
    sender.join();
    EXPECT_EQ(0, nAfterUnload.load()) << "a notification reached a sink after the unload";
    window.Pump(INT_MAX);  // messages already posted are only read by the window, never pulled
  }
}

typedef void(NORLEN_CALL* SetPurgeIntervalFn)(unsigned);

// An answer of 1 MiB of records (1024 of 1024 bytes): large enough that its record buffer goes to
// the keeper of large buffers when its result is deleted, and comes from there for the next one.
std::vector<unsigned char> LargeAnswer() {
  const uint32_t nRecSize = 1024;
  const uint32_t nCount = 1024;
  std::vector<unsigned char> block(28, 0x20);
  block.push_back('1');
  for (uint32_t n : {nRecSize, nCount, nCount}) {
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(n >> (8 * i)));
  }
  block.resize(block.size() + std::size_t{nRecSize} * nCount, 0x5A);
  return block;
}

// Freeing the library without QZMFini while a library thread parses a 1 MiB answer and the
// purge, ticking every millisecond, deletes released answers of that size: everything those
// threads use stays until both have stopped. A keeper of large buffers destroyed first is met by
// a parse that takes a buffer from it or a purge that gives one back (the sanitizers see a
// destroyed lock taken, or a buffer given to a gone keeper leaks).
TEST(UnloadTest, FreeingTheLibraryWhileALargeAnswerParsesAndThePurgeTicks) {
  Watchdog watchdog("unload while parsing and purging", std::chrono::seconds(280));
  MessageWindow window(nullptr);  // reads messages, pulls nothing
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  const std::vector<unsigned char> answer = LargeAnswer();
  for (int nRound = 0; nRound < 100; ++nRound) {
    SCOPED_TRACE(nRound);
    LoadedNorlen norlen;
    ASSERT_NO_FATAL_FAILURE(LoadNorlen(NORLEN_QUICK_PURGE_MODULE, &norlen));
    const auto pSetPurgeInterval =
        Export<SetPurgeIntervalFn>(norlen.hModule, "NorlenTest_SetPurgeInterval");
    ASSERT_NE(nullptr, pSetPurgeInterval);
    pSetPurgeInterval(1);
    PlexomSim_Reset();
    PlexomSim_SetAutoAnswer(0);  // the answers come from the thread below
    ASSERT_EQ(1, norlen.pInit(hWnd, 0, "unload mid parse", nullptr));

    // The library's side: answers every cookie it is handed, each one twice, as long as the
    // module has a sink; the second answer of each is parsed while the client releases the first.
    std::atomic<unsigned long> nToAnswer{0};
    std::atomic<bool> bStop{false};
    std::atomic<int> nAnswering{0};
    std::thread library([&] {
      while (!bStop.load()) {
        const unsigned long cookie = nToAnswer.exchange(0);
        if (cookie == 0) {
          std::this_thread::yield();
          continue;
        }
        for (int i = 0; i < 2; ++i) {
          nAnswering.fetch_add(1);
          PlexomSim_Complete(cookie, 0, 0, answer.data(),
                             static_cast<unsigned long>(answer.size()));
        }
      }
    });
    // A query answered and released, until the purge has deleted a large result (so the keeper
    // holds its buffer for the next answer); then the unload, as the next answer is parsed.
    auto answerNext = [&](unsigned long* pCookie) {
      MSGParamQuery query = {"BID", "KEY", 20240102, 1, 1024};
      ASSERT_EQ(1, norlen.pQuery(&query, pCookie));
      const int nBefore = nAnswering.load();
      nToAnswer.store(*pCookie);
      while (nAnswering.load() == nBefore) std::this_thread::yield();
    };
    NorlenStats stats;
    do {
      unsigned long cookie = 0;
      ASSERT_NO_FATAL_FAILURE(answerNext(&cookie));
      while (norlen.pRelease(cookie) == 0) std::this_thread::yield();
      std::memset(&stats, 0, sizeof(stats));
      ASSERT_EQ(1, norlen.pStats(&stats, sizeof(stats)));
    } while (stats.ResultsPurged == 0);
    unsigned long cookie = 0;
    ASSERT_NO_FATAL_FAILURE(answerNext(&cookie));
    FreeLibrary(norlen.hModule);  // without QZMFini
    EXPECT_EQ(0, PlexomSim_SinkCount());
    bStop.store(true);
    library.join();
    window.Pump(INT_MAX);
  }
}

}  // namespace
