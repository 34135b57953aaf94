// The status bar shows the library's counters as QZMGetStats gives them, the re-registrations
// of the connection check, and the lost-record count in red while it rises.
#include "viewer_fixture.h"

namespace {

TEST_F(ViewerTest, StatusBarShowsTheLibrarysCounters) {
  PlexomSim_SetFeed(1);
  ViewerUnderTest& viewer = Open(Keys({{"ALPHA", "SPOT"}, {"DUNE", "SPOT"}}));
  ASSERT_TRUE(WaitUntil([&] { return viewer.StatusNumber(kPartReceived) >= 50; }, 20000));
  PlexomSim_SetFeed(0);
  ASSERT_TRUE(viewer.WaitUntilDrained(20000));
  const NorlenStats stats = viewer.Stats();
  ASSERT_TRUE(WaitUntil([&] { return viewer.StatusNumber(kPartPosted) == stats.Posted; }, 2000));
  EXPECT_EQ("received " + std::to_string(stats.Posted), viewer.StatusText(kPartReceived));
  EXPECT_EQ("posted " + std::to_string(stats.Posted), viewer.StatusText(kPartPosted));
  EXPECT_EQ("failed " + std::to_string(stats.PostsFailed), viewer.StatusText(kPartFailed));
  bool bRed = true;
  EXPECT_EQ("lost " + std::to_string(stats.OverwrittenUnread), viewer.StatusText(kPartLost, &bRed));
  EXPECT_FALSE(bRed);
  EXPECT_EQ("re-registrations " + std::to_string(stats.SinkRegistrations),
            viewer.StatusText(kPartRegistrations));
}

TEST_F(ViewerTest, ConnectionCheckReRegistersAQuietSinkAndTheStatusBarCountsIt) {
  ViewerOptions options = Keys({{"ZED", "ONE"}});
  options.nCheckIntervalMs = 200;  // the feed is off: every check after the first finds no activity
  ViewerUnderTest& viewer = Open(options);
  ASSERT_TRUE(WaitUntil([&] { return viewer.StatusNumber(kPartRegistrations) >= 3; }, 10000));
  // Read on the viewer's thread, where no check can be half done.
  long nAdded = 0;
  int nSinks = 0;
  viewer.OnViewer([&] {
    nAdded = PlexomSim_CallCount("AddNotifyInProc");
    nSinks = PlexomSim_SinkCount();
  });
  const NorlenStats stats = viewer.Stats();
  EXPECT_GE(stats.SinkRegistrations, 3u);
  // The part shows the counter at the latest repaint, at most one check behind.
  EXPECT_LE(stats.SinkRegistrations - viewer.StatusNumber(kPartRegistrations), 1u);
  EXPECT_GE(nAdded, static_cast<long>(stats.SinkRegistrations));  // plus the one of QZMInit
  EXPECT_EQ(1, nSinks);
}

TEST_F(ViewerTest, LostCountTurnsRedWhenItRisesAndBackWhenItStopsRising) {
  ViewerOptions options = Keys({{"ZED", "ONE"}});
  options.nScale = 0;
  ViewerUnderTest& viewer = Open(options);
  // While the viewer's thread is busy, more records arrive than the ring holds: the oldest are
  // overwritten before they are pulled.
  constexpr int kRecords = NORLEN_RING_CAPACITY + 100;
  viewer.OnViewer([&] {
    for (int i = 0; i < kRecords; ++i) Notify(1, "ZED", "ONE", "", i);
  });
  ASSERT_TRUE(viewer.WaitUntilDrained(20000));
  const NorlenStats stats = viewer.Stats();
  EXPECT_EQ(100u, stats.OverwrittenUnread);
  bool bRed = false;
  ASSERT_TRUE(
      WaitUntil([&] { return viewer.StatusText(kPartLost, &bRed) == "lost 100" && bRed; }, 3000));
  ASSERT_TRUE(WaitUntil(
      [&] {
        viewer.StatusText(kPartLost, &bRed);
        return !bRed;
      },
      kLostHighlightMs + 3000));
  EXPECT_EQ("lost 100", viewer.StatusText(kPartLost));
  // Every message still named a slot: the viewer counted them all, and the row took the last.
  EXPECT_EQ(static_cast<uint64_t>(kRecords), viewer.StatusNumber(kPartReceived));
  EXPECT_EQ(std::to_string(kRecords - 1), viewer.Cell(0, kColLast));
}

}  // namespace
