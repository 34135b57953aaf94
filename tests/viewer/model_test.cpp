// The viewer's pieces that need no window: the command line, the query dialog's reading of its
// fields, the table's rows, scales, sorting and flashes, the cell colours, the settings file's
// text, the answer's lines, the texts ring and the lost-count highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>
#include <limits>

#include "answer_window.h"
#include "cell_colours.h"
#include "query_dialog.h"
#include "recent_texts.h"
#include "status_bar.h"
#include "subscribe_dialog.h"
#include "symbol_list.h"
#include "symbol_table.h"
#include "viewer_options.h"
#include "viewer_settings.h"

namespace {

// Builds an event by hand, so the tables can be fed without the library. v1 is read as a price and
// v2 as a volume; the kind decides what the table takes, and a kind-1 record leaves the volume
// alone whatever v2 holds.
NotifyEvent Record(int nKind, const std::string& id, const std::string& key, int32_t v1 = 0,
                   int32_t v2 = 0) {
  NotifyEvent event;
  event.nKind = nKind;
  event.bDecoded = true;
  // A kind-0 record has no identifier field. Its identifier travels in the text instead, so the
  // assignment below picks its target by this flag.
  event.bHasId = nKind != NORLEN_KIND_TEXT_VALUES;
  (event.bHasId ? event.id : event.text) = id;
  event.key = key;
  event.values[0] = v1;
  event.values[1] = v2;
  return event;
}

// Each case is parsed into fresh options and judged by three results: whether to run, the exit
// code and the message. The longer command lines after the loop then check the values that were
// read.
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
      {{"--scale", "9"}, false, 2},     // more decimal places than a price is shown with
      {{"--scale", "-1"}, false, 2},
      {{"--settings", "--scale"}, false, 2},  // the next option, not a file
      {{"--help"}, false, 0},
  };
  // Ends each refusal. Its leading newline is what separates the reason from the pointer in the
  // checks below.
  const std::string pointer = "\nRun 'norlen-viewer --help' for the options.";
  for (const Case& c : cases) {
    // Parsing starts after the program's name, as with the argv of main, so the name has to fill
    // the first place.
    std::vector<const char*> argv = {"norlen-viewer"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ViewerOptions options;
    const ViewerParseOutcome outcome =
        ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), &options);
    SCOPED_TRACE(std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(c.bRun, outcome.bRun);
    EXPECT_EQ(c.nExitCode, outcome.nExitCode);
    // A message is present exactly when the viewer is not to run, be it a reason or the usage
    // text.
    EXPECT_EQ(c.bRun, outcome.message.empty());
    if (c.bRun) continue;
    // Not running with exit code 0 is the --help case: the usage is asked for, so it is no error
    // and has no pointer at its end.
    if (c.nExitCode == 0) {
      EXPECT_NE(std::string::npos, outcome.message.find("--query")) << "usage shown";
      continue;
    }
    // One line that names the option, then the pointer to --help, as the monitor says it.
    const std::string& m = outcome.message;
    // Checked with ASSERT because the subtractions below are unsigned: a message shorter than the
    // pointer would wrap to a huge position and make the failures unreadable.
    ASSERT_GT(m.size(), pointer.size());
    EXPECT_EQ(0u, m.find("norlen-viewer: ")) << m;
    EXPECT_EQ(m.size() - pointer.size(), m.find(pointer)) << m;
    // The first newline in the message has to be the one that opens the pointer, which leaves room
    // for one line of reason only.
    EXPECT_EQ(m.find('\n'), m.size() - pointer.size()) << "one line of reason: " << m;
    EXPECT_NE(std::string::npos, m.find(c.args[0])) << m;
  }
  ViewerOptions options;
  const char* argv[] = {
      "norlen-viewer",    "--key", "DEMO:ALPHA", "--query", "DEMO,ALPHA,20261222,1,5",
      "--check-interval", "250"};
  // The count of 7 includes the program's name. The key is split at its colon and the query at its
  // commas, so the last query field ends up as a record count.
  ASSERT_TRUE(ParseViewerOptions(7, argv, &options).bRun);
  ASSERT_EQ(1u, options.keys.size());
  EXPECT_EQ("ALPHA", options.keys[0].key);
  ASSERT_EQ(1u, options.queries.size());
  EXPECT_EQ(20261222, options.queries[0].nTradeDate);
  EXPECT_EQ(250u, options.nCheckIntervalMs);
  // Without --scale the settings' scale is taken; without --settings the per-user file.
  EXPECT_EQ(-1, options.nScale);
  EXPECT_EQ(DefaultSettingsPath(), options.settingsPath);
  // Scale 0 is a real choice, whole numbers, and has to stay distinct from -1, which means that no
  // scale was given.
  const char* own[] = {"norlen-viewer", "--scale", "0", "--settings", "mine.ini"};
  ASSERT_TRUE(ParseViewerOptions(5, own, &options).bRun);
  EXPECT_EQ(0, options.nScale);
  EXPECT_EQ("mine.ini", options.settingsPath);
}

// An empty return means that the fields were accepted; otherwise the returned text is the reason
// to show. Signed numbers are fine, as the seed of -1 shows.
TEST(QueryFieldsTest, ReadTheFiveFieldsAsTheCommandLineDoes) {
  QuerySpec query;
  EXPECT_EQ("", ParseQueryFields("DEMO", "ALPHA", "20261222", "-1", "5", &query));
  EXPECT_EQ("DEMO", query.bid);
  EXPECT_EQ(-1, query.nResetSeed);
  EXPECT_EQ(5, query.nRecCount);
  // The comma separates the fields of a query on the command line, so one inside a field is
  // refused before it could shift the fields after it.
  EXPECT_EQ("A field cannot hold ','.", ParseQueryFields("DE,MO", "ALPHA", "1", "1", "1", &query));
  EXPECT_EQ("BID 'DEMODEMO9' is longer than 8 characters",
            ParseQueryFields("DEMODEMO9", "ALPHA", "1", "1", "1", &query));
  // An empty number field is an error of its own and is not read as 0.
  EXPECT_EQ("TRADEDATE '' is not a 32-bit integer",
            ParseQueryFields("DEMO", "ALPHA", "", "1", "1", &query));
  // An identifier may stand without a key, but a key needs its identifier. A colon inside either
  // is refused, since "ID:KEY" is how the pair is written on the command line and in the settings.
  EXPECT_EQ("", CheckSubscribeRequest({"CEDAR", ""}));
  EXPECT_NE("", CheckSubscribeRequest({"", "SPOT"}));
  EXPECT_NE("", CheckSubscribeRequest({"CE:DAR", "SPOT"}));
}

// Apply returns the row that a record went to, or -1 when it belongs to none. Connecting an
// identifier makes no row by itself; the first record of each key does, in order of arrival: INDEX
// gets row 0 and BASKET row 1.
TEST(SymbolTableTest, ConnectedIdentifierAddsRowsAsKeysArriveExceptTakenOutOnes) {
  SymbolTable table;
  table.AddIdentifier("CEDAR");
  EXPECT_EQ(0u, table.Size());
  EXPECT_EQ(0, table.Apply(Record(1, "CEDAR", "INDEX", 5), 1000));
  EXPECT_EQ(1, table.Apply(Record(1, "CEDAR", "BASKET", 6), 1000));
  EXPECT_EQ(-1, table.Apply(Record(1, "DUNE", "SPOT", 7), 1000));
  std::string id;
  std::string key;
  // Remove hands back the names of the row it took out and remembers the key, so that later
  // records of it are dropped although CEDAR is still connected.
  ASSERT_TRUE(table.Remove(0, &id, &key));
  EXPECT_EQ("CEDAR", id);
  EXPECT_EQ("INDEX", key);
  EXPECT_EQ(-1, table.Apply(Record(1, "CEDAR", "INDEX", 8), 1000));
  EXPECT_EQ(0, table.Apply(Record(1, "CEDAR", "BASKET", 9), 1000));  // the index moved down
  EXPECT_EQ(9, table.Row(0).nLastValue);
  // A row past the end is refused with false, and the table stays as it was.
  EXPECT_FALSE(table.Remove(5, &id, &key));
  // Subscribing again brings a taken-out key back.
  table.AddIdentifier("CEDAR");
  // The key comes back as a new row at the end: BASKET holds row 0, so INDEX is now row 1 and not
  // at its old place.
  EXPECT_EQ(1, table.Apply(Record(1, "CEDAR", "INDEX", 10), 1000));
  // A kind-0 record carries the identifier in its text; an unwritten slot names nobody.
  EXPECT_EQ(1, table.Apply(Record(NORLEN_KIND_TEXT_VALUES, "CEDAR", "INDEX", 11, 2), 1000));
  EXPECT_EQ(-1, table.Apply(Record(NORLEN_KIND_TEXT_VALUES, "", "", 0, 0), 1000));
  NotifyEvent undecoded;
  EXPECT_EQ(-1, table.Apply(undecoded, 1000));
}

// Ages are unsigned differences of 32-bit tick counts, so a wrap between update and display does
// no harm. From 0xFFFFFF00 to 0x00000300 is 0x400, or 1024 ms, shown as "1 s" with the fraction
// dropped.
TEST(SymbolTableTest, AgeCountsWholeSecondsThenMinutes) {
  SymbolTable table;
  table.AddKey("ZED", "ONE");
  std::string cell;
  // A row without a record has no age, whatever the clock says.
  table.FormatCell(0, kColAge, CellTime{5000, 0}, &cell);
  EXPECT_EQ("-", cell);
  table.Apply(Record(1, "ZED", "ONE", 1), 0xFFFFFF00u);  // the tick count wraps in between
  table.FormatCell(0, kColAge, CellTime{0x00000300u, 0}, &cell);
  EXPECT_EQ("1 s", cell);
  table.FormatCell(0, kColAge, CellTime{0xFFFFFF00u + 3600u * 1000u, 0}, &cell);
  EXPECT_EQ("60 min", cell);
}

// Lines are asked for by their running number since the start, not by their place in the ring.
// After six additions into three places the numbers 3, 4 and 5 are held; older and future numbers
// both give an empty line.
TEST(RecentTextsTest, KeepsTheNewestLinesWithinItsCapacity) {
  RecentTexts texts(3);
  for (int i = 0; i < 5; ++i) texts.Add(5, "ZED", "ONE", "t" + std::to_string(i));
  texts.Add(10, "", "", "news");
  EXPECT_EQ(6u, texts.Added());
  EXPECT_EQ("", texts.Line(2));  // replaced
  EXPECT_EQ("trade  ZED:ONE  t3", texts.Line(3));
  EXPECT_EQ("news  -  news", texts.Line(5));
  EXPECT_EQ("", texts.Line(6));  // not yet added
  // Each kind that carries a text says what it is.
  texts.Add(8, "ZED", "ONE", "q");
  texts.Add(9, "ZED", "ONE", "l");
  texts.Add(3, "ZED", "ONE", "x");
  EXPECT_EQ("quote  ZED:ONE  q", texts.Line(6));
  EXPECT_EQ("last  ZED:ONE  l", texts.Line(7));
  EXPECT_EQ("kind 3  ZED:ONE  x", texts.Line(8));
}

// Update takes the running lost count and the current tick. The first call only sets the base. The
// rise from 7 to 9 at tick 200 starts the highlight, which ends exactly kLostHighlightMs later
// unless the count rises again.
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

namespace {

// Most columns do not depend on the clock, so the time may be left at its default; the age and
// time columns need a real one.
std::string CellOf(const SymbolTable& table, std::size_t nRow, int nColumn,
                   CellTime at = CellTime{}) {
  std::string cell;
  table.FormatCell(nRow, nColumn, at, &cell);
  return cell;
}

// A value is an integer and the scale says how many of its last digits are decimals. bSigned is
// for changes: it puts a plus before positive values, while zero gets no sign.
TEST(ScaleTest, PricesTakeTheirDecimalPlacesAndSignsRead) {
  struct Case {
    int64_t nValue;
    int nScale;
    bool bSigned;
    const char* pszText;
  };
  // Small values are padded with zeros up to the point, so 5 at scale 2 is "0.05". For -5 the
  // whole part is 0, which has no sign of its own, so the minus has to come from the value itself.
  const Case cases[] = {
      {51246, 2, false, "512.46"},
      {5, 2, false, "0.05"},
      {-5, 2, false, "-0.05"},
      {-120, 2, true, "-1.20"},
      {120, 2, true, "+1.20"},
      {0, 2, true, "0.00"},
      {51246, 0, false, "51246"},
      {7, 8, false, "0.00000007"},
      // The widest change: from the lowest 32-bit value to the highest.
      {-4294967295LL, 2, true, "-42949672.95"},
      {std::numeric_limits<int64_t>::min(), 0, false, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string text;
    // The lowest 64-bit value is among the cases because its magnitude does not fit in a signed
    // 64-bit integer: simply negating it would overflow.
    FormatScaled(c.nValue, c.nScale, c.bSigned, &text);
    EXPECT_EQ(c.pszText, text) << c.nValue << " at " << c.nScale;
  }
}

// A price is read as its digits and a count of decimals, so nothing is rounded: 5.125 becomes 5125
// with 3 decimals. Bid and ask may have different counts, and both have to be whole, well-formed
// numbers or the text is no quote.
TEST(ScaleTest, QuoteTextsGiveBidAndAskOrNothing) {
  struct Case {
    const char* pszText;
    bool bQuote;
    int64_t nBid;
    int nBidDecimals;
    int64_t nAsk;
    int nAskDecimals;
  };
  const Case cases[] = {
      {"QUOTE SPOT 5.11 / 5.13", true, 511, 2, 513, 2},
      {"QUOTE SPOT 5/5.125", true, 5, 0, 5125, 3},
      {"QUOTE A/B 1.5 / 1.75", true, 15, 1, 175, 2},  // the last pair counts
      {"QUOTE X -0.50 / 0.50", true, -50, 2, 50, 2},
      {"QUOTE SPOT 5.11 /", false, 0, 0, 0, 0},
      {"QUOTE SPOT / 5.13", false, 0, 0, 0, 0},
      {"QUOTE SPOT 5.1.1 / 5.13", false, 0, 0, 0, 0},
      {"QUOTE SPOT X5.11 / 5.13", false, 0, 0, 0, 0},
      {"QUOTE SPOT 5.11 / 5.13x", false, 0, 0, 0, 0},
      {"QUOTE SPOT 5. / 6", false, 0, 0, 0, 0},
      {"TRADE SPOT 5.12 x 3", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    Decimal bid;
    Decimal ask;
    ASSERT_EQ(c.bQuote, ParseQuote(c.pszText, &bid, &ask));
    // After a refusal the two outputs are not looked at; only the returned false counts.
    if (!c.bQuote) continue;
    EXPECT_EQ(c.nBid, bid.nDigits);
    EXPECT_EQ(c.nBidDecimals, bid.nDecimals);
    EXPECT_EQ(c.nAsk, ask.nDigits);
    EXPECT_EQ(c.nAskDecimals, ask.nDecimals);
  }
}

// A quote may carry 18 digits; one that does not fit in 64 bits at the scale shown leaves its
// cell empty instead of showing what an overflow made of it.
TEST(SymbolTableTest, AQuoteTooLargeForTheScaleLeavesItsCellEmpty) {
  SymbolTable table;
  table.AddKey("ZED", "ONE");
  NotifyEvent quote = Record(8, "ZED", "ONE");
  // 18 digits fit in 64 bits, whose limit is about 9.2e18. Scale 8 would need eight more zeros,
  // about 1e26, which does not fit. The ask of 1.5 becomes 150000000 at the same scale and is
  // shown.
  quote.text = "QUOTE ONE 999999999999999999 / 1.5";
  table.Apply(quote, 0);
  table.SetScale(8);
  EXPECT_EQ("", CellOf(table, 0, kColBid));
  EXPECT_EQ("1.50000000", CellOf(table, 0, kColAsk));
  // The table keeps the quote's own digits and scales them when a cell is formatted, so the bid
  // reappears as soon as the scale leaves it room.
  table.SetScale(0);
  EXPECT_EQ("999999999999999999", CellOf(table, 0, kColBid));
}

// ZED:ONE gets the prices 51246, 51300 and 51200. The change counts from the first one, 51200 -
// 51246 = -46, and high and low span all three. The quote counts as the fourth update but moves
// none of the prices.
TEST(SymbolTableTest, PriceColumnsFollowTheScaleOfTheTableOrTheSymbol) {
  SymbolTable table;
  // A symbol's own scale is kept by name, so it can be set ahead of the row and is taken up when
  // the row appears.
  table.SetSymbolScale("ZED", "TWO", 0);  // before the row exists
  table.AddKey("ZED", "ONE");
  table.AddKey("ZED", "TWO");
  table.Apply(Record(1, "ZED", "ONE", 51246), 0);
  table.Apply(Record(3, "ZED", "ONE", 51300, 7), 0);
  table.Apply(Record(1, "ZED", "ONE", 51200), 0);
  NotifyEvent quote = Record(8, "ZED", "ONE");
  // A quote carries its own decimals, unlike the record values. At scale 2 the bid 511.995 is
  // rounded to 512.00; at scale 4 it reads 511.9950, while the integer 51200 turns into 5.1200.
  quote.text = "QUOTE ONE 511.995 / 512.01";
  table.Apply(quote, 0);
  table.Apply(Record(1, "ZED", "TWO", 4200), 0);
  struct Case {
    int nColumn;
    const char* pszOne;  // ZED:ONE at the table's scale, 2
    const char* pszOneAt4;
    const char* pszTwo;  // ZED:TWO at its own, 0
  };
  const Case cases[] = {
      {kColLast, "512.00", "5.1200", "4200"},
      {kColChange, "-0.46", "-0.0046", "0"},
      {kColHigh, "513.00", "5.1300", "4200"},
      {kColLow, "512.00", "5.1200", "4200"},
      {kColBid, "512.00", "511.9950", ""},
      {kColAsk, "512.01", "512.0100", ""},
      {kColVolume, "7", "7", ""},
      {kColUpdates, "4", "4", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ColumnTitle(c.nColumn));
    EXPECT_EQ(c.pszOne, CellOf(table, 0, c.nColumn));
    EXPECT_EQ(c.pszTwo, CellOf(table, 1, c.nColumn));
  }
  // A symbol's own scale goes before the table's: setting the table to 2 afterwards leaves ZED:ONE
  // at 4, while ZED:TWO, whose own scale was taken away, follows it and shows 4200 as 42.00.
  table.SetSymbolScale("ZED", "ONE", 4);
  table.SetSymbolScale("ZED", "TWO", -1);  // back to the table's
  table.SetScale(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(ColumnTitle(c.nColumn));
    EXPECT_EQ(c.pszOneAt4, CellOf(table, 0, c.nColumn));
  }
  EXPECT_EQ("42.00", CellOf(table, 1, kColLast));
  // Only symbols with a scale of their own are listed, so ZED:TWO is gone from here after its -1.
  const std::vector<std::pair<std::string, int>> scales = {{"ZED:ONE", 4}};
  EXPECT_EQ(scales, table.SymbolScales());
  // A scale above the highest is cut to kMaxScale, not refused.
  table.SetScale(99);
  EXPECT_EQ(kMaxScale, table.Scale());
}

// CellTime pairs the current tick count with the local time of day in milliseconds. The update's
// clock time is worked back from the two: at tick 5000 an update of tick 3000 is 2 s old, so
// 10:00:05 gives 10:00:03.
TEST(SymbolTableTest, TimeOfTheLastUpdateIsTheLocalClockThen) {
  SymbolTable table;
  table.AddKey("ZED", "ONE");
  EXPECT_EQ("-", CellOf(table, 0, kColTime, CellTime{0, 0}));
  table.Apply(Record(1, "ZED", "ONE", 1), 3000);
  const uint32_t kTen = 10u * 3600u * 1000u;
  EXPECT_EQ("10:00:03", CellOf(table, 0, kColTime, CellTime{5000, kTen + 5000}));
  // Two seconds after midnight, an update of three seconds ago was on the day before.
  EXPECT_EQ("23:59:59", CellOf(table, 0, kColTime, CellTime{6000, 2000}));
}

// Each cell keeps the time of its own last change, and the duration is given with the question. A
// flash covers the tick of the change up to, but not including, the tick 500 ms later: 1499 is
// inside and 1500 outside.
TEST(SymbolTableTest, ACellFlashesOnlyWhenWhatItShowsChanged) {
  SymbolTable table;
  table.AddKey("ZED", "ONE");
  table.Apply(Record(3, "ZED", "ONE", 100, 5), 1000);
  EXPECT_TRUE(table.Flashing(0, kColLast, 1000, 500));
  EXPECT_TRUE(table.Flashing(0, kColVolume, 1499, 500));
  EXPECT_FALSE(table.Flashing(0, kColLast, 1500, 500));
  EXPECT_FALSE(table.Flashing(0, kColBid, 1000, 500));  // never had a value
  table.Apply(Record(1, "ZED", "ONE", 100), 2000);      // the same value again
  EXPECT_FALSE(table.Flashing(0, kColLast, 2000, 500));
  EXPECT_FALSE(table.Flashing(0, kColUpdates, 2000, 500));  // counts change with every record
  // The rise to 101 is a new last price and a new high, so those two flash. The low stays at 100,
  // and a kind-1 record says nothing about volume.
  table.Apply(Record(1, "ZED", "ONE", 101), 3000);
  EXPECT_TRUE(table.Flashing(0, kColLast, 3000, 500));
  EXPECT_TRUE(table.Flashing(0, kColHigh, 3000, 500));
  EXPECT_FALSE(table.Flashing(0, kColLow, 3000, 500));
  EXPECT_FALSE(table.Flashing(0, kColVolume, 3000, 500));
  EXPECT_EQ(1, table.Direction(0));
  // The direction compares with the price before, so 99 after 101 points down; it is also a new
  // low.
  table.Apply(Record(1, "ZED", "ONE", 99), 4000);
  EXPECT_EQ(-1, table.Direction(0));
  EXPECT_TRUE(table.Flashing(0, kColLow, 4000, 500));
}

// The list can be sorted by any column, so each has to compare by its meaning and not by its shown
// text, where "100.00" would come before "9.00".
TEST(SymbolTableTest, CompareOrdersNumbersAsNumbersAndEmptyCellsFirst) {
  SymbolTable table;
  table.AddKey("B", "ONE");    // 0: value 900, updated at 5000
  table.AddKey("A", "TWO");    // 1: value 10000, updated at 0xFFFFFF00 (before the wrap)
  table.AddKey("C", "THREE");  // 2: no record
  // A is updated 5256 ms before B, though its tick count is the larger number. An order by plain
  // tick counts would turn the two around.
  table.Apply(Record(1, "A", "TWO", 10000), 0xFFFFFF00u);
  table.Apply(Record(1, "B", "ONE", 900), 5000);
  struct Case {
    int nColumn;
    std::size_t a, b;
    int nOrder;
  };
  const Case cases[] = {
      {kColLast, 0, 1, -1},  // 900 before 10000, not as texts
      {kColLast, 2, 0, -1},  // no value first
      {kColId, 1, 0, -1},   {kColKey, 0, 1, -1},
      {kColTime, 1, 0, -1},  // the earlier update first, across the wrap
      {kColAge, 0, 1, -1},   // the youngest first
      {kColAge, 2, 0, -1},  {kColUpdates, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ColumnTitle(c.nColumn)) + " " + std::to_string(c.a) + " " +
                 std::to_string(c.b));
    const int nOrder = table.Compare(c.a, c.b, c.nColumn);
    // Only the sign of a comparison has a meaning, so it is reduced to -1, 0 or 1 before it is
    // compared.
    EXPECT_EQ(c.nOrder, (nOrder > 0) - (nOrder < 0));
    // Swapping the rows has to turn the sign around; a sort gives no dependable order when both
    // directions claim to come first.
    const int nBack = table.Compare(c.b, c.a, c.nColumn);
    EXPECT_EQ(-c.nOrder, (nBack > 0) - (nBack < 0));
  }
}

// Direction sets the text colour and a flash the background, so both can be seen at once. Green
// and red come in a dark and a light shade, chosen to stand out from the background in use.
TEST(CellColoursTest, DirectionAndFlashReadOnTheBackgroundTheyAreDrawnOn) {
  Palette light;
  Palette dark;
  dark.crWindow = RGB(0, 0, 0);
  dark.crWindowText = RGB(255, 255, 255);
  dark.crFlash = RGB(40, 40, 40);
  dark.crFlashText = RGB(255, 255, 0);
  Palette plain;  // a scheme whose info tips are white like its windows
  // With flash and window colours equal, a flash could not be seen. The background is then three
  // parts window and one part highlight: (3 * 255 + 0) / 4 = 191 for red and green, and (3 * 255 +
  // 128) / 4 = 223 for blue, with the window's text colour on it.
  plain.crFlash = plain.crWindow;
  plain.crHighlight = RGB(0, 0, 128);
  Palette contrast = dark;
  // High contrast keeps to the scheme's own colour pairs: the direction no longer colours the
  // text, and a flash takes the highlight pair.
  contrast.bHighContrast = true;
  contrast.crHighlight = RGB(0, 255, 255);
  contrast.crHighlightText = RGB(0, 0, 0);
  struct Case {
    const char* pszWhat;
    const Palette* pPalette;
    int nDirection;
    bool bFlash;
    COLORREF crText;
    COLORREF crBack;
  };
  const Case cases[] = {
      {"flat", &light, 0, false, light.crWindowText, light.crWindow},
      {"up", &light, 1, false, RGB(0, 128, 0), light.crWindow},
      {"down", &light, -1, false, RGB(192, 0, 0), light.crWindow},
      {"flash", &light, 0, true, light.crFlashText, light.crFlash},
      {"up, flashing", &light, 1, true, RGB(0, 128, 0), light.crFlash},
      {"flash with white tips", &plain, 0, true, plain.crWindowText, RGB(191, 191, 223)},
      {"up on dark", &dark, 1, false, RGB(96, 224, 96), dark.crWindow},
      {"down on dark", &dark, -1, true, RGB(255, 120, 120), dark.crFlash},
      {"up in high contrast", &contrast, 1, false, contrast.crWindowText, contrast.crWindow},
      {"flash in high contrast", &contrast, -1, true, contrast.crHighlightText,
       contrast.crHighlight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    const CellColours colours = PickCellColours(*c.pPalette, c.nDirection, c.bFlash);
    EXPECT_EQ(c.crText, colours.crText);
    EXPECT_EQ(c.crBack, colours.crBack);
  }
}

// First a full round trip through the text, then a text with damaged lines, of which each good one
// still has to count.
TEST(SettingsTest, WhatIsWrittenReadsBackAndDamagedLinesAreSkipped) {
  ViewerSettings settings;
  settings.bHaveSubscriptions = true;
  settings.ids = {"CEDAR"};
  settings.keys = {{"ALPHA", "SPOT"}, {"BRAVO", "WEEK1"}};
  settings.nScale = 3;
  settings.columns = {kColKey, kColId, kColBid, kColAsk};
  settings.symbolScales = {{"ALPHA:SPOT", 0}};
  // The left edge is negative, as it is for a window on a screen left of the main one, so the sign
  // has to survive the text.
  settings.window = WindowPlace{true, -20, 30, 900, 640, true};
  const ViewerSettings back = ParseSettings(FormatSettings(settings));
  EXPECT_TRUE(back.bHaveSubscriptions);
  EXPECT_EQ(settings.ids, back.ids);
  ASSERT_EQ(2u, back.keys.size());
  EXPECT_EQ("BRAVO", back.keys[1].id);
  EXPECT_EQ("WEEK1", back.keys[1].key);
  EXPECT_EQ(3, back.nScale);
  EXPECT_EQ(settings.columns, back.columns);
  EXPECT_EQ(settings.symbolScales, back.symbolScales);
  EXPECT_TRUE(back.window.bValid);
  EXPECT_EQ(-20, back.window.nLeft);
  EXPECT_EQ(640, back.window.nBottom);
  EXPECT_TRUE(back.window.bMaximized);

  // Both kinds of line ending are mixed in. A bad value costs only its own line, or only its own
  // name in the column list; scale and window then read as not set, and one good key and one good
  // scale remain.
  const ViewerSettings damaged = ParseSettings(
      "[subscriptions]\r\nid=NINECHARS\r\nid=CE:DAR\r\nkey=NOCOLON\r\nkey=ALPHA:SPOT\r\n"
      "[view]\nscale=9\ncolumns=last,nonsense,bid\nwindow=1,2,3\n[scales]\nALPHA:SPOT=x\n"
      "BRAVO=2\nCEDAR:INDEX=1\n");
  EXPECT_TRUE(damaged.ids.empty());
  ASSERT_EQ(1u, damaged.keys.size());
  EXPECT_EQ("SPOT", damaged.keys[0].key);
  EXPECT_EQ(-1, damaged.nScale);
  EXPECT_EQ((std::vector<int>{kColLast, kColBid}), damaged.columns);
  EXPECT_FALSE(damaged.window.bValid);
  const std::vector<std::pair<std::string, int>> scales = {{"CEDAR:INDEX", 1}};
  EXPECT_EQ(scales, damaged.symbolScales);
  // No section at all: nothing was saved, so the defaults stay.
  EXPECT_FALSE(ParseSettings("").bHaveSubscriptions);
}

// An answer as the library hands it out, with records of any size.
class FakeAnswer : public IMSGData {
 public:
  // The head holds BID in its first 9 bytes and Key after it. The texts are copied without their
  // ending zeros, which the zeroed m_head already supplies.
  FakeAnswer(int nRecSize, std::vector<unsigned char> records)
      : m_nRecSize(nRecSize), m_records(std::move(records)) {
    std::memcpy(m_head, "DEMO", 4);
    std::memcpy(m_head + 9, "ALPHA", 5);
  }
  // Added after the interface's own entries, so its table stays as the library's.
  virtual ~FakeAnswer() = default;
  int GetValue() override { return GetCount(); }
  unsigned char* GetHead() override { return m_head; }
  char GetRebuild() override { return '1'; }
  int GetRecCount() override { return GetCount(); }
  // The count follows from the bytes given. A record size of 0 stands for an answer without
  // records and is handled first, as it cannot be a divisor.
  int GetCount() override {
    return m_nRecSize == 0 ? 0 : static_cast<int>(m_records.size()) / m_nRecSize;
  }
  int GetRecSize() override { return m_nRecSize; }
  // All records are copied or none: a buffer that is too small gets nothing and the result is 0,
  // otherwise 1.
  int GetRecords(unsigned char* pBuffer, unsigned long nSize) override {
    if (nSize < m_records.size()) return 0;
    std::memcpy(pBuffer, m_records.data(), m_records.size());
    return 1;
  }

 private:
  int m_nRecSize;
  std::vector<unsigned char> m_records;
  unsigned char m_head[28] = {};
};

std::vector<std::string> LinesOf(const AnswerLines& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.Count(); ++i) out.push_back(lines.Line(i));
  return out;
}

// The bytes are little-endian: 70 11 01 00 is 0x00011170, or 70000. As 16-bit numbers the same
// bytes are 4464 and 1, and as one 64-bit number with the four before them 70000 * 2^32 +
// 4294967294 = 300652005687294.
TEST(AnswerLinesTest, RecordsShowAsColumnsOfTheChosenWidthOrInHex) {
  // Two records of 10 bytes: -2 as 32 bits, 70000, then two bytes that no 32-bit column holds.
  std::vector<unsigned char> bytes = {0xfe, 0xff, 0xff, 0xff, 0x70, 0x11, 0x01, 0x00, 0xab, 0xcd,
                                      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x80};
  FakeAnswer answer(10, bytes);
  AnswerLines lines(7, 2, &answer);
  EXPECT_EQ("answered, 2 records", lines.Summary());
  struct Case {
    AnswerView view;
    std::vector<std::string> lines;  // after the first, the result's fields
  };
  // A column is as wide as the longest number of its type plus two spaces: 13 characters for 32
  // bits, as -2147483648 has 11. Bytes left over at a record's end, two of the ten here for 32 and
  // 64 bits, follow in hex. The hex view has no line of offsets.
  const Case cases[] = {
      {AnswerView::kInt32,
       {"head  BID 'DEMO'  Key 'ALPHA'", "rec             +0           +4  +8",
        "rec 0           -2        70000  ab cd", "rec 1            1            2  00 80"}},
      {AnswerView::kInt16,
       {"head  BID 'DEMO'  Key 'ALPHA'", "rec        +0      +2      +4      +6      +8",
        "rec 0      -2      -1    4464       1  -12885",
        "rec 1       1       0       2       0  -32768"}},
      {AnswerView::kInt8,
       {"head  BID 'DEMO'  Key 'ALPHA'",
        "rec      +0    +1    +2    +3    +4    +5    +6    +7    +8    +9",
        "rec 0    -2    -1    -1    -1   112    17     1     0   -85   -51",
        "rec 1     1     0     0     0     2     0     0     0     0  -128"}},
      {AnswerView::kInt64,
       {"head  BID 'DEMO'  Key 'ALPHA'", "rec                      +0  +8",
        "rec 0       300652005687294  ab cd", "rec 1            8589934593  00 80"}},
      {AnswerView::kHex,
       {"head  44 45 4d 4f 00 00 00 00 00 41 4c 50 48 41 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00",
        "rec 0  fe ff ff ff 70 11 01 00 ab cd", "rec 1  01 00 00 00 02 00 00 00 00 80"}},
  };
  EXPECT_EQ(AnswerView::kInt32, lines.View());  // the default
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    // One object goes through all the views, so a change of view has to leave nothing behind from
    // the one before, its width included.
    lines.SetView(c.view);
    std::vector<std::string> expected = {
        "cookie 7  value 2  rebuild '1'  reccount 2  count 2  recsize 10"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(expected, LinesOf(lines));
    // The widest line is not of one kind: in the hex view it is the head with its 28 bytes, in the
    // number views mostly a record. Widest has to cover them all.
    std::size_t nWidest = 0;
    for (const std::string& line : expected) nWidest = std::max(nWidest, line.size());
    EXPECT_EQ(nWidest, lines.Widest());
  }
}

// Without records there is no line of offsets either, just the two head lines. A null answer gives
// a single line, since it has no fields to read.
TEST(AnswerLinesTest, AnAnswerWithoutRecordsOrWithoutAResultSaysSo) {
  FakeAnswer empty(0, {});
  const AnswerLines none(3, 0, &empty);
  EXPECT_EQ(
      (std::vector<std::string>{"cookie 3  value 0  rebuild '1'  reccount 0  count 0  recsize 0",
                                "head  BID 'DEMO'  Key 'ALPHA'"}),
      LinesOf(none));
  EXPECT_EQ("answered, 0 records", none.Summary());
  FakeAnswer one(4, {1, 0, 0, 0});
  EXPECT_EQ("answered, 1 record", AnswerLines(3, 1, &one).Summary());
  const AnswerLines missing(4, -1, nullptr);
  EXPECT_EQ((std::vector<std::string>{"cookie 4  value -1  no result"}), LinesOf(missing));
  EXPECT_EQ("answered, no result", missing.Summary());
  // Two records of kMaxAnswerBytes / 2 + 1 bytes come to 2 bytes over the limit, 1048578 against
  // 1048576. The notice then stands as the last line, where the records would be.
  FakeAnswer large(static_cast<int>(kMaxAnswerBytes / 2 + 1),
                   std::vector<unsigned char>(kMaxAnswerBytes + 2));
  EXPECT_EQ("records too large to show", LinesOf(AnswerLines(5, 2, &large)).back());
}

}  // namespace
