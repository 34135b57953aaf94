// The table shows what the simulator sent: one row per subscribed symbol, each kind's values in
// their columns (prices at the default scale of two decimal places), records of other symbols
// left out, and the last values the simulator holds.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "viewer_fixture.h"

namespace {

// One scripted notification and the row it leaves behind.
struct RowStep {
  const char* pszWhat;
  int nSlot;
  std::string t1, t2, t3;
  long i1, i2;
  // Expected cells after the step.
  const char* pszLast;
  const char* pszChange;
  const char* pszBid;
  const char* pszAsk;
  const char* pszHigh;
  const char* pszLow;
  const char* pszVolume;
  const char* pszUpdates;
};

TEST_F(ViewerTest, EachKindFillsItsColumnsOfTheSymbolsRow) {
  ViewerUnderTest& viewer = Open(Keys({{"ZED", "ONE"}}));
  ASSERT_EQ(1, viewer.RowCount());
  EXPECT_EQ("-", viewer.Cell(0, kColAge));  // nothing arrived yet

  const std::vector<RowStep> steps = {
      {"kind 1: value", 1, "ZED", "ONE", "", 100, 0, "1.00", "0.00", "", "", "1.00", "1.00", "",
       "1"},
      {"kind 3: value and volume", 3, "ZED", "ONE", "", 120, 7, "1.20", "+0.20", "", "", "1.20",
       "1.00", "7", "2"},
      {"kind 2: volume", 2, "ZED", "ONE", "", 9, 0, "1.20", "+0.20", "", "", "1.20", "1.00", "9",
       "3"},
      {"kind 4: an update only", 4, "ZED", "ONE", "", 55, 0, "1.20", "+0.20", "", "", "1.20",
       "1.00", "9", "4"},
      {"kind 9: value beside the short text", 10, "ZED", "ONE", "LAST 1.10", 110, 0, "1.10",
       "+0.10", "", "", "1.20", "1.00", "9", "5"},
      {"kind 0: the text names the identifier", 0, "ZED", "ONE", "", 90, 3, "0.90", "-0.10", "", "",
       "1.20", "0.90", "3", "6"},
      {"kind 5: an update only", 7, "ZED", "ONE", "TRADE ONE 0.95 x 2", 0, 0, "0.90", "-0.10", "",
       "", "1.20", "0.90", "3", "7"},
      {"kind 8: bid and ask", 8, "ZED", "ONE", "QUOTE ONE 0.89 / 0.915", 0, 0, "0.90", "-0.10",
       "0.89", "0.92", "1.20", "0.90", "3", "8"},
      {"kind 8 that is no quote: an update only", 8, "ZED", "ONE", "QUOTE ONE", 0, 0, "0.90",
       "-0.10", "0.89", "0.92", "1.20", "0.90", "3", "9"},
      {"another key of the identifier: no row", 1, "ZED", "TWO", "", 5, 0, "0.90", "-0.10", "0.89",
       "0.92", "1.20", "0.90", "3", "9"},
      {"kind 0 of another identifier: no row", 0, "YAK", "ONE", "", 1, 1, "0.90", "-0.10", "0.89",
       "0.92", "1.20", "0.90", "3", "9"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const RowStep& step = steps[i];
    SCOPED_TRACE(step.pszWhat);
    ASSERT_EQ(0, Notify(step.nSlot, step.t1, step.t2, step.t3, step.i1, step.i2));
    ASSERT_TRUE(viewer.WaitUntilDrained(10000));
    ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(0, kColUpdates) == step.pszUpdates; }, 2000));
    EXPECT_EQ(1, viewer.RowCount());
    EXPECT_EQ("ZED", viewer.Cell(0, kColId));
    EXPECT_EQ("ONE", viewer.Cell(0, kColKey));
    EXPECT_EQ(step.pszLast, viewer.Cell(0, kColLast));
    EXPECT_EQ(step.pszChange, viewer.Cell(0, kColChange));
    EXPECT_EQ(step.pszBid, viewer.Cell(0, kColBid));
    EXPECT_EQ(step.pszAsk, viewer.Cell(0, kColAsk));
    EXPECT_EQ(step.pszHigh, viewer.Cell(0, kColHigh));
    EXPECT_EQ(step.pszLow, viewer.Cell(0, kColLow));
    EXPECT_EQ(step.pszVolume, viewer.Cell(0, kColVolume));
    // A step that updates no row leaves the row's age running from the last one that did, and
    // on a busy machine that can be a second ago.
    const bool bUpdated = i == 0 || std::strcmp(step.pszUpdates, steps[i - 1].pszUpdates) != 0;
    if (bUpdated) {
      EXPECT_EQ("0 s", viewer.Cell(0, kColAge));
    }
  }
}

TEST_F(ViewerTest, TextsPaneShowsTheLatestTextsNewestFirst) {
  ViewerUnderTest& viewer = Open(Keys({{"ZED", "ONE"}}));
  ASSERT_EQ(0, Notify(7, "ZED", "ONE", "TRADE ONE 1.00 x 2"));
  ASSERT_EQ(0, Notify(8, "ZED", "ONE", "QUOTE ONE 0.99 / 1.01"));
  ASSERT_EQ(0, Notify(10, "ZED", "ONE", "LAST 1.00", 100));
  ASSERT_EQ(0, Notify(9, "NEWS ZED:ONE quiet", "", "", 1, 18));
  ASSERT_EQ(0, Notify(8, "ZED", "TWO", "QUOTE TWO not subscribed"));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  ASSERT_TRUE(WaitUntil([&] { return !viewer.TextLine(3).empty(); }, 2000));
  EXPECT_EQ("news  -  NEWS ZED:ONE quiet", viewer.TextLine(0));
  EXPECT_EQ("last  ZED:ONE  LAST 1.00", viewer.TextLine(1));
  EXPECT_EQ("quote  ZED:ONE  QUOTE ONE 0.99 / 1.01", viewer.TextLine(2));
  EXPECT_EQ("trade  ZED:ONE  TRADE ONE 1.00 x 2", viewer.TextLine(3));
  EXPECT_EQ("", viewer.TextLine(4));
  EXPECT_EQ(1u, viewer.Stats().TextsTaken);  // the kind-10 text does not stay in the library
}

TEST_F(ViewerTest, RowsMatchTheSymbolsTheSimulatorHolds) {
  ViewerOptions options = Keys({{"ALPHA", "SPOT"}, {"BRAVO", "WEEK1"}});
  options.ids = {"CEDAR"};  // every key of the identifier: INDEX and BASKET
  options.nScale = 0;       // the values as the simulator holds them
  PlexomSim_SetFeed(1);
  ViewerUnderTest& viewer = Open(options);
  const std::set<std::pair<std::string, std::string>> expected = {
      {"ALPHA", "SPOT"}, {"BRAVO", "WEEK1"}, {"CEDAR", "INDEX"}, {"CEDAR", "BASKET"}};
  // Every row had some updates, under way.
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (viewer.RowCount() != 4) return false;
        for (int i = 0; i < 4; ++i) {
          if (std::atoi(viewer.Cell(i, kColUpdates).c_str()) < 10) return false;
        }
        return true;
      },
      30000));
  PlexomSim_SetFeed(0);
  ASSERT_TRUE(viewer.WaitUntilDrained(20000));
  // The feed's last step of a symbol may have gone out as a volume or a text: publish each
  // symbol's state once more as a value.
  viewer.OnViewer([&] {
    for (const auto& symbol : expected)
      QZMsgUpdateData(symbol.first.c_str(), symbol.second.c_str());
  });
  ASSERT_TRUE(viewer.WaitUntilDrained(20000));

  std::set<std::pair<std::string, std::string>> shown;
  for (int i = 0; i < viewer.RowCount(); ++i) {
    const std::string id = viewer.Cell(i, kColId);
    const std::string key = viewer.Cell(i, kColKey);
    shown.insert({id, key});
    MsgHeader header = {};
    int nGot = 0;
    viewer.OnViewer([&] {
      void* hSymbol = QZGetMsgSymbol(id.c_str(), key.c_str());
      nGot = QZGetMsgSymbolHeader(hSymbol, &header);
      QZReleaseMsgSymbol(hSymbol);
    });
    ASSERT_EQ(1, nGot) << id << ":" << key;
    SCOPED_TRACE(id + ":" + key);
    ASSERT_TRUE(WaitUntil(
        [&] { return viewer.Cell(i, kColLast) == std::to_string(header.LastValue); }, 2000))
        << viewer.Cell(i, kColLast) << " shown, " << header.LastValue << " held";
  }
  EXPECT_EQ(expected, shown);
}

}  // namespace
