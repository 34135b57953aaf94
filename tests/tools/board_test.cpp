// --board: rows per symbol with their latest values, and a status line that turns red while
// notifications are being lost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board_output.h"

namespace {

NotifyEvent Event(int nKind, const std::string& id, const std::string& key,
                  std::vector<int32_t> values, const std::string& text, double dSeconds) {
  NotifyEvent e;
  e.dSeconds = dSeconds;
  e.nKind = e.nPostedKind = nKind;
  e.bDecoded = true;
  e.bHasId = nKind != 0;
  e.id = id;
  e.key = key;
  e.nValues = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values[i] = values[i];
  e.bHasText = !text.empty();
  e.text = text;
  return e;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; in >> cell;) cells.push_back(cell);
  return cells;
}

TickEvent Status(double dSeconds, uint64_t nOverwritten) {
  TickEvent tick;
  tick.dSeconds = dSeconds;
  tick.bHaveStats = true;
  tick.stats.Posted = 10;
  tick.stats.OverwrittenUnread = nOverwritten;
  return tick;
}

TEST(MonitorBoard, RowsHoldTheLatestOfEachKindAndTheChangeSinceStart) {
  std::ostringstream out;
  BoardOutput board(out, false, nullptr, {{"DEMO", "ALPHA"}, {"DEMO", "IDLE"}});
  board.Notify(Event(1, "DEMO", "ALPHA", {2325}, "", 0.1));
  board.Notify(Event(3, "DEMO", "ALPHA", {2330, 91}, "", 0.2));
  board.Notify(Event(1, "DEMO", "ALPHA", {2300}, "", 0.3));
  board.Notify(Event(9, "DEMO", "ALPHA", {2301}, "LAST\x01", 0.4));
  board.Notify(Event(0, "", "ALPHA", {5, 6}, "DEMO", 0.5));  // kind 0 names its id in the text
  board.Notify(Event(2, "OTHER", "K", {7}, "", 0.6));        // a symbol not asked for
  const std::vector<std::string> lines = Lines(board.Frame(Status(1.0, 0), false, 0));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_NE(std::string::npos, lines[0].find("6 notifications"));
  EXPECT_EQ(std::string::npos, lines[1].find("BEHIND"));
  EXPECT_EQ((std::vector<std::string>{"id", "key", "last", "change", "k0", "k2", "k3", "k4", "k5",
                                      "k8", "k9", "n/s", "age"}),
            Cells(lines[3]));
  // id key last change k0(2) k2 k3(2) k4 k5 k8 k9(2) n/s age
  EXPECT_EQ((std::vector<std::string>{"DEMO", "ALPHA", "2300", "-25", "5", "6", "-", "2330", "91",
                                      "-", "-", "-", "2301", "LAST\\x01", "5.0", "0.5"}),
            Cells(lines[4]));
  EXPECT_EQ((std::vector<std::string>{"DEMO", "IDLE", "-", "-", "-", "-", "-", "-", "-", "-", "-",
                                      "0.0", "-"}),
            Cells(lines[5]));
  EXPECT_EQ("OTHER", Cells(lines[6])[0]);
  EXPECT_EQ(3u, board.Rows().size());
}

// Kind 0 names its identifier in its text: it lands on that symbol's row whether it comes first
// or another identifier has a row with the same key, and never makes a row of its own.
TEST(MonitorBoard, KindZeroGoesToTheRowOfTheIdentifierInItsText) {
  std::ostringstream out;
  BoardOutput board(out, false, nullptr, {{"ALPHA", "SPOT"}});
  board.Notify(Event(0, "", "SPOT", {1, 2}, "DUNE", 0.1));  // before any other kind of DUNE
  board.Notify(Event(1, "DUNE", "SPOT", {10}, "", 0.2));
  board.Notify(Event(0, "", "SPOT", {3, 4}, "BRAVO", 0.3));  // ALPHA has the key SPOT too
  const std::vector<BoardRow>& rows = board.Rows();
  ASSERT_EQ(3u, rows.size());
  const struct {
    const char* pszId;
    bool bKindZero;
    int32_t nValue;
  } expected[] = {{"ALPHA", false, 0}, {"DUNE", true, 1}, {"BRAVO", true, 3}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].pszId);
    EXPECT_EQ(expected[i].pszId, rows[i].id);
    EXPECT_EQ("SPOT", rows[i].key);
    EXPECT_EQ(expected[i].bKindZero, rows[i].kinds[0].bSet);
    if (expected[i].bKindZero) {
      EXPECT_EQ(expected[i].nValue, rows[i].kinds[0].values[0]);
    }
  }
  EXPECT_EQ(2u, rows[1].nCount);
}

// A terminal lower than the board: the title and status stay, the rows that fit are shown and
// a line says how many are not; the frame leaves the last line free so it never scrolls.
TEST(MonitorBoard, FrameFitsTheTerminalsHeight) {
  const struct {
    int nRows;
    std::size_t nShown;
    const char* pszNote;
  } cases[] = {{40, 10, nullptr},
               {17, 10, nullptr},
               {16, 8, "2 of 10 symbols not shown: the terminal has 16 rows"},
               {12, 4, "6 of 10 symbols not shown: the terminal has 12 rows"},
               {5, 0, "10 of 10 symbols not shown: the terminal has 5 rows"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nRows);
    std::ostringstream out;
    BoardOutput board(out, true, nullptr, {});
    for (int i = 0; i < 10; ++i) {
      board.Notify(Event(1, "ID" + std::to_string(i), "KEY", {i}, "", 0.1));
    }
    const std::vector<std::string> lines = Lines(board.Frame(Status(1.0, 0), false, 0, c.nRows));
    EXPECT_EQ(0u, lines[0].find("norlen-monitor"));
    EXPECT_EQ(0u, lines[1].find("library:"));
    std::size_t nShown = 0;
    std::string note;
    for (const std::string& line : lines) {
      if (line.find("ID") == 0) ++nShown;
      if (line.find("not shown") != std::string::npos) note = line;
    }
    EXPECT_EQ(c.nShown, nShown);
    EXPECT_EQ(c.pszNote == nullptr ? "" : c.pszNote, note);
    if (c.nRows >= 8) {
      EXPECT_LT(lines.size(), static_cast<std::size_t>(c.nRows));
    }
  }
}

TEST(MonitorBoard, StatusTurnsRedWhileNotificationsAreLostAndCalmsDownAfter) {
  std::ostringstream out;
  BoardOutput board(out, true, nullptr, {});
  const struct {
    double dSeconds;
    uint64_t nOverwritten;
    bool bBehind;
  } steps[] = {{1, 0, false},
               {2, 5, true},
               {3, 5, true},
               {2 + kBehindSeconds + 0.5, 5, false},
               {9, 6, true}};
  for (const auto& step : steps) {
    const std::string status =
        Lines(board.Frame(Status(step.dSeconds, step.nOverwritten), true, 0))[1];
    SCOPED_TRACE(status);
    EXPECT_EQ(step.bBehind, status.find("\x1b[1;31m") == 0);
    EXPECT_EQ(step.bBehind, status.find("BEHIND") != std::string::npos);
  }
}

TEST(MonitorBoard, InPlaceFramesGoHomeAndLinesFitTheTerminal) {
  std::ostringstream out;
  BoardOutput board(out, true, [] { return 40; }, {{"DEMO", "A_VERY_LONG_KEY1"}});
  board.Begin(StartEvent());
  board.Notify(Event(1, "DEMO", "A_VERY_LONG_KEY1", {123456789}, "", 0.1));
  board.Tick(Status(0.5, 0));
  const std::string screen = out.str();
  EXPECT_EQ(0u, screen.find("\x1b[?25l\x1b[2J\x1b[H"));
  for (const std::string& line : Lines(screen)) {
    std::string visible = line;
    for (const char* pszSequence : {"\x1b[?25l", "\x1b[2J", "\x1b[H", "\x1b[K", "\x1b[J"}) {
      for (std::size_t n = visible.find(pszSequence); n != std::string::npos;
           n = visible.find(pszSequence)) {
        visible.erase(n, std::string(pszSequence).size());
      }
    }
    EXPECT_LE(visible.size(), 39u) << line;
  }
}

}  // namespace
