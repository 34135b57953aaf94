// Under a flood the viewer keeps drawing and answering: the simulator's threads notify as fast
// as they can (its highest rate, every symbol subscribed) while the test types into the list,
// and refresh ticks, paints and keys keep coming with no gap over a second. Afterwards the
// counters account for every notification. ctest runs this program with PLEXOM_SIM_RATE and
// PLEXOM_SIM_THREADS at their highest.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "viewer_fixture.h"

namespace {

constexpr double kFloodSeconds = 4.0;
// A window that stops drawing or answering under the flood shows a gap of the whole flood; a
// second is far from that, and far above what a loaded machine's scheduling adds (the printed
// figures are 100-150 ms), so this guards the fault and not a speed.
constexpr double kMaxGapSeconds = 1.0;

// The longest gap between consecutive times within [dFrom, dTo], the edges included.
double LongestGap(const std::vector<double>& times, double dFrom, double dTo) {
  double dLongest = 0;
  double dPrevious = dFrom;
  for (double t : times) {
    if (t < dFrom || t > dTo) continue;
    dLongest = std::max(dLongest, t - dPrevious);
    dPrevious = t;
  }
  return std::max(dLongest, dTo - dPrevious);
}

TEST_F(ViewerTest, StaysResponsiveWhileTheLibraryPostsAsFastAsItCan) {
  ViewerOptions options;  // every symbol of the simulator's market
  options.nCheckIntervalMs = 3600000;
  PlexomSim_SetFeed(1);
  ViewerUnderTest& viewer = Open(options);
  ASSERT_TRUE(WaitUntil([&] { return viewer.RowCount() >= 8; }, 10000));

  const double dStart = viewer.Now();
  std::vector<double> posted;
  for (int i = 0; viewer.Now() - dStart < kFloodSeconds; ++i) {
    // Down and up in turn, so the selection moves and the list has something to draw.
    const WPARAM nKey = (i / 4) % 2 == 0 ? VK_DOWN : VK_UP;
    posted.push_back(viewer.Now());
    PostMessageA(viewer.List(), WM_KEYDOWN, nKey, 1);
    Sleep(20);
  }
  const double dEnd = viewer.Now();
  PlexomSim_SetFeed(0);
  ASSERT_TRUE(viewer.WaitUntilDrained(120000));

  const NorlenStats stats = viewer.Stats();
  const uint64_t nRecorded =
      std::accumulate(std::begin(stats.Recorded), std::end(stats.Recorded), uint64_t{0});
  const uint64_t nReceived = viewer.StatusNumber(kPartReceived);
  const std::vector<double> ticks = viewer.Ticks();
  const std::vector<double> paints = viewer.Paints();
  const std::vector<double> keys = viewer.KeysHandled();
  double dWorstKey = 0;
  for (std::size_t i = 0; i < std::min(posted.size(), keys.size()); ++i) {
    dWorstKey = std::max(dWorstKey, keys[i] - posted[i]);
  }
  const double dTickGap = LongestGap(ticks, dStart, dEnd);
  const double dPaintGap = LongestGap(paints, dStart, dEnd);
  std::printf(
      "flood: %.1f s, %llu notifications (%.0f/s), received %llu, posts failed %llu, lost %llu\n"
      "       longest gap: refresh ticks %.0f ms, list paints %.0f ms; keys %zu posted, %zu "
      "handled, slowest %.0f ms\n",
      dEnd - dStart, static_cast<unsigned long long>(nRecorded), nRecorded / (dEnd - dStart),
      static_cast<unsigned long long>(nReceived),
      static_cast<unsigned long long>(stats.PostsFailed),
      static_cast<unsigned long long>(stats.OverwrittenUnread), dTickGap * 1000, dPaintGap * 1000,
      posted.size(), keys.size(), dWorstKey * 1000);

  EXPECT_LE(dTickGap, kMaxGapSeconds);
  EXPECT_LE(dPaintGap, kMaxGapSeconds);
  EXPECT_EQ(posted.size(), keys.size());
  EXPECT_LE(dWorstKey, kMaxGapSeconds);
  // Every notification the library recorded was posted or refused, and every post was received.
  EXPECT_EQ(nRecorded, stats.Posted + stats.PostsFailed);
  EXPECT_EQ(stats.Posted, nReceived);
  // A flood it is: well beyond what the default rate gives.
  EXPECT_GT(nRecorded, 20000u);
}

}  // namespace
