// Freeing the library while a client is alive, notifications arrive and the purge worker runs:
// the library ends its client first, so nothing hangs, nothing crashes, and no notification
// reaches the unloaded code.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "library_module.h"
#include "message_window.h"
#include "plexom_sim.h"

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

}  // namespace
