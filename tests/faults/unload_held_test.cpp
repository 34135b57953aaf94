// Freeing the library without QZMFini while the client still holds everything it can hold: a
// full ring of unread records, texts it never took, answers it never released and answers it
// released that no purge has deleted yet. The unload frees all of it (the leak checker of the
// sanitized build sees nothing) and leaves no sink registered.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include "support/library_module.h"
#include "message_window.h"
#include "plexom_sim.h"
#include "support/watchdog.h"

namespace {

TEST(UnloadHeldTest, UnloadFreesEverythingTheClientStillHeld) {
  Watchdog watchdog("unload with everything held", std::chrono::seconds(240));
  MessageWindow window(nullptr);  // the client holds everything and reads nothing
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  const std::string text(2000, 'x');
  for (int nRound = 0; nRound < 3; ++nRound) {
    SCOPED_TRACE(nRound);
    LoadedNorlen norlen;
    ASSERT_NO_FATAL_FAILURE(LoadNorlen(NORLEN_MODULE, &norlen));
    PlexomSim_Reset();
    PlexomSim_SetAnswerDelay(0);
    ASSERT_EQ(1, norlen.pInit(hWnd, 0, "unload held", nullptr));

    const int nTexts = 100;
    for (int i = 0; i < nTexts; ++i) {
      ASSERT_EQ(0, PlexomSim_Notify(9, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, 0, i, 0));
    }
    for (int i = 0; i < NORLEN_RING_CAPACITY + 500; ++i) {
      ASSERT_EQ(0, PlexomSim_Notify(1, "ID", 2, "KEY", 3, nullptr, 0, i, 0));
    }
    const int nQueries = 8;
    unsigned long cookies[nQueries] = {};
    for (unsigned long& cookie : cookies) {
      MSGParamQuery query = {"BID", "KEY", 20240102, 1, 50};
      ASSERT_EQ(1, norlen.pQuery(&query, &cookie));
    }
    NorlenStats stats;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      std::memset(&stats, 0, sizeof(stats));
      ASSERT_EQ(1, norlen.pStats(&stats, sizeof(stats)));
    } while (stats.CompletionsAccepted < nQueries && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(static_cast<uint64_t>(nQueries), stats.CompletionsAccepted);
    for (int i = 0; i < nQueries / 2; ++i) EXPECT_EQ(1, norlen.pRelease(cookies[i]));
    EXPECT_EQ(static_cast<uint64_t>(nTexts), stats.TextsStored);

    FreeLibrary(norlen.hModule);  // without QZMFini
    EXPECT_EQ(0, PlexomSim_SinkCount());
    window.Pump(INT_MAX);
  }
}

}  // namespace
