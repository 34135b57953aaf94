// The viewer's pieces that need no window: the command line, the query dialog's reading of its
// fields, the table's rows, the texts ring and the lost-count highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query_dialog.h"
#include "recent_texts.h"
#include "status_bar.h"
#include "subscribe_dialog.h"
#include "symbol_table.h"
#include "viewer_options.h"

namespace {

NotifyEvent Record(int nKind, const std::string& id, const std::string& key, int32_t v1 = 0,
                   int32_t v2 = 0) {
  NotifyEvent event;
  event.nKind = nKind;
  event.bDecoded = true;
  event.bHasId = nKind != NORLEN_KIND_TEXT_VALUES;
  (event.bHasId ? event.id : event.text) = id;
  event.key = key;
  event.values[0] = v1;
  event.values[1] = v2;
  return event;
}

TEST(ViewerOptionsTest, ReadsTheMonitorsOptionsAndRefusesWhatTheMonitorRefuses) {
  struct Case {
    std::vector<const char*> args;
    bool bRun;
    int nExitCode;
  };
  const Case cases[] = {
      {{"--key", "DEMO:ALPHA", "--id", "CEDAR", "--query", "DEMO,ALPHA,20261222,1,5"}, true, 0},
      {{"--key", "DEMOALPHA"}, false, 2},
      {{"--query", "DEMO,ALPHA,x,1,5"}, false, 2},
      {{"--id", "NINECHARS"}, false, 2},                // longer than an identifier holds
      {{"--key", "DEMO:SEVENTEEN_CHARS_X"}, false, 2},  // longer than a key holds
      {{"--check-interval", "1.5"}, false, 2},          // not a whole number
      {{"--check-interval", "0"}, false, 2},
      {{"--duration", "5"}, false, 2},  // the monitor's own option: not the viewer's
      {{"--help"}, false, 0},
  };
  const std::string pointer = "\nRun 'norlen-viewer --help' for the options.";
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"norlen-viewer"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ViewerOptions options;
    const ViewerParseOutcome outcome =
        ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), &options);
    SCOPED_TRACE(std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(c.bRun, outcome.bRun);
    EXPECT_EQ(c.nExitCode, outcome.nExitCode);
    EXPECT_EQ(c.bRun, outcome.message.empty());
    if (c.bRun) continue;
    if (c.nExitCode == 0) {
      EXPECT_NE(std::string::npos, outcome.message.find("--query")) << "usage shown";
      continue;
    }
    // One line that names the option, then the pointer to --help, as the monitor says it.
    const std::string& m = outcome.message;
    ASSERT_GT(m.size(), pointer.size());
    EXPECT_EQ(0u, m.find("norlen-viewer: ")) << m;
    EXPECT_EQ(m.size() - pointer.size(), m.find(pointer)) << m;
    EXPECT_EQ(m.find('\n'), m.size() - pointer.size()) << "one line of reason: " << m;
    EXPECT_NE(std::string::npos, m.find(c.args[0])) << m;
  }
  ViewerOptions options;
  const char* argv[] = {
      "norlen-viewer",    "--key", "DEMO:ALPHA", "--query", "DEMO,ALPHA,20261222,1,5",
      "--check-interval", "250"};
  ASSERT_TRUE(ParseViewerOptions(7, argv, &options).bRun);
  ASSERT_EQ(1u, options.keys.size());
  EXPECT_EQ("ALPHA", options.keys[0].key);
  ASSERT_EQ(1u, options.queries.size());
  EXPECT_EQ(20261222, options.queries[0].nTradeDate);
  EXPECT_EQ(250u, options.nCheckIntervalMs);
}

TEST(QueryFieldsTest, ReadTheFiveFieldsAsTheCommandLineDoes) {
  QuerySpec query;
  EXPECT_EQ("", ParseQueryFields("DEMO", "ALPHA", "20261222", "-1", "5", &query));
  EXPECT_EQ("DEMO", query.bid);
  EXPECT_EQ(-1, query.nResetSeed);
  EXPECT_EQ(5, query.nRecCount);
  EXPECT_EQ("A field cannot hold ','.", ParseQueryFields("DE,MO", "ALPHA", "1", "1", "1", &query));
  EXPECT_EQ("BID 'DEMODEMO9' is longer than 8 characters",
            ParseQueryFields("DEMODEMO9", "ALPHA", "1", "1", "1", &query));
  EXPECT_EQ("TRADEDATE '' is not a 32-bit integer",
            ParseQueryFields("DEMO", "ALPHA", "", "1", "1", &query));
  EXPECT_EQ("", CheckSubscribeRequest({"CEDAR", ""}));
  EXPECT_NE("", CheckSubscribeRequest({"", "SPOT"}));
  EXPECT_NE("", CheckSubscribeRequest({"CE:DAR", "SPOT"}));
}

TEST(SymbolTableTest, ConnectedIdentifierAddsRowsAsKeysArriveExceptTakenOutOnes) {
  SymbolTable table;
  table.AddIdentifier("CEDAR");
  EXPECT_EQ(0u, table.Size());
  EXPECT_EQ(0, table.Apply(Record(1, "CEDAR", "INDEX", 5), 1000));
  EXPECT_EQ(1, table.Apply(Record(1, "CEDAR", "BASKET", 6), 1000));
  EXPECT_EQ(-1, table.Apply(Record(1, "DUNE", "SPOT", 7), 1000));
  std::string id;
  std::string key;
  ASSERT_TRUE(table.Remove(0, &id, &key));
  EXPECT_EQ("CEDAR", id);
  EXPECT_EQ("INDEX", key);
  EXPECT_EQ(-1, table.Apply(Record(1, "CEDAR", "INDEX", 8), 1000));
  EXPECT_EQ(0, table.Apply(Record(1, "CEDAR", "BASKET", 9), 1000));  // the index moved down
  EXPECT_EQ(9, table.Row(0).nLastValue);
  EXPECT_FALSE(table.Remove(5, &id, &key));
  // Subscribing again brings a taken-out key back.
  table.AddIdentifier("CEDAR");
  EXPECT_EQ(1, table.Apply(Record(1, "CEDAR", "INDEX", 10), 1000));
  // A kind-0 record carries the identifier in its text; an unwritten slot names nobody.
  EXPECT_EQ(1, table.Apply(Record(NORLEN_KIND_TEXT_VALUES, "CEDAR", "INDEX", 11, 2), 1000));
  EXPECT_EQ(-1, table.Apply(Record(NORLEN_KIND_TEXT_VALUES, "", "", 0, 0), 1000));
  NotifyEvent undecoded;
  EXPECT_EQ(-1, table.Apply(undecoded, 1000));
}

TEST(SymbolTableTest, AgeCountsWholeSecondsThenMinutes) {
  SymbolTable table;
  table.AddKey("ZED", "ONE");
  std::string cell;
  table.FormatCell(0, kColAge, 5000, &cell);
  EXPECT_EQ("-", cell);
  table.Apply(Record(1, "ZED", "ONE", 1), 0xFFFFFF00u);  // the tick count wraps in between
  table.FormatCell(0, kColAge, 0x00000300u, &cell);
  EXPECT_EQ("1 s", cell);
  table.FormatCell(0, kColAge, 0xFFFFFF00u + 3600u * 1000u, &cell);
  EXPECT_EQ("60 min", cell);
}

TEST(RecentTextsTest, KeepsTheNewestLinesWithinItsCapacity) {
  RecentTexts texts(3);
  for (int i = 0; i < 5; ++i) texts.Add(5, "ZED", "ONE", "t" + std::to_string(i));
  texts.Add(10, "", "", "news");
  EXPECT_EQ(6u, texts.Added());
  EXPECT_EQ("", texts.Line(2));  // replaced
  EXPECT_EQ("kind 5  ZED:ONE  t3", texts.Line(3));
  EXPECT_EQ("kind 10  -  news", texts.Line(5));
  EXPECT_EQ("", texts.Line(6));  // not yet added
}

TEST(LossHighlightTest, RedFromARiseUntilItHasStayedStill) {
  LossHighlight highlight;
  EXPECT_FALSE(highlight.Update(7, 0));  // losses from before the first look are no rise
  EXPECT_FALSE(highlight.Update(7, 100));
  EXPECT_TRUE(highlight.Update(9, 200));
  EXPECT_TRUE(highlight.Update(9, 200 + kLostHighlightMs - 1));
  EXPECT_FALSE(highlight.Update(9, 200 + kLostHighlightMs));
  EXPECT_TRUE(highlight.Update(10, 200 + kLostHighlightMs + 1));
}

}  // namespace
