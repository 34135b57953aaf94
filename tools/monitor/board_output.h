// --board: one row per symbol with its latest values, redrawn in place at every refresh, and a
// status line of the library's counters that turns red while the client falls behind.
#ifndef NORLEN_TOOLS_MONITOR_BOARD_OUTPUT_H_
#define NORLEN_TOOLS_MONITOR_BOARD_OUTPUT_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "monitor_output.h"
#include "options.h"

// The latest notification of one kind for one symbol.
struct BoardCell {
  bool bSet = false;
  int32_t values[2] = {0, 0};
  int nValues = 0;
  bool bHasText = false;
  std::string text;  // the field's bytes; escaped when drawn
};

// One symbol. "last" is the value of its latest kind 1 (OnNotify1, which UpdateData also
// publishes); "change" is last minus the first kind 1 value of the run.
struct BoardRow {
  std::string id;  // empty for a kind 0 whose text names no known identifier
  std::string key;
  bool bHasValue = false;
  int32_t nFirstValue = 0;
  int32_t nLastValue = 0;
  BoardCell kinds[10];  // by kind; 1 is "last" and 6, 7 are never posted
  uint64_t nCount = 0;
  uint64_t nCountAtDraw = 0;  // nCount when the previous frame was drawn
  double dRate = 0;           // notifications per second between the last two frames
  double dLastUpdate = -1;    // seconds since start of its latest notification; -1: none yet
};

// Draws to out: with ANSI sequences in place when bInPlace (the caller checked that out is a
// terminal that takes them), else each frame as plain lines followed by an empty line.
// pfnColumns gives the terminal's width for cutting lines in place, pfnRows its height (0:
// unknown, no cut): a frame in place keeps its title and status lines on screen and shows the
// rows that fit, with a line that counts those left out. The keys become the first rows, in
// their order; other symbols get rows as they first arrive (a kind 0 by the identifier its text
// carries). Called from the message-loop thread only.
class BoardOutput : public MonitorOutput {
 public:
  BoardOutput(std::ostream& out, bool bInPlace, int (*pfnColumns)(),
              const std::vector<KeySpec>& keys, int (*pfnRows)() = nullptr);

  void Begin(const StartEvent& event) override;
  void Notify(const NotifyEvent& event) override;
  void Text(const TextEvent& event) override;
  void Query(const QueryEvent& /*event*/) override {}
  void Result(const ResultEvent& /*event*/) override {}
  void Reconnect(const ReconnectEvent& /*event*/) override {}
  // Draws a frame.
  void Tick(const TickEvent& event) override;
  // Draws the last frame, then the summary as the line format prints it.
  void Summary(const SummaryEvent& event, bool bFullStats) override;

  // The frame for the current state, without escape sequences except the status line's colour
  // when bColour. Lines end with '\n'; with nRows > 0 there are fewer than nRows of them. Also
  // advances each row's rate. For tests and Tick.
  std::string Frame(const TickEvent& status, bool bColour, int nColumns, int nRows = 0);

  const std::vector<BoardRow>& Rows() const { return m_rows; }

 private:
  BoardRow& RowFor(const std::string& id, const std::string& key);
  void Draw(const TickEvent& status);

  std::ostream& m_out;
  const bool m_bInPlace;
  int (*const m_pfnColumns)();
  int (*const m_pfnRows)();
  std::vector<BoardRow> m_rows;
  uint64_t m_nNotifications = 0;
  bool m_bHaveText = false;
  long m_nLatestTextId = 0;
  int m_nLatestTextLength = 0;
  std::string m_latestText;  // preview bytes
  double m_dLastFrame = 0;
  uint64_t m_nLostBefore = 0;  // posts failed + overwritten unread at the previous frame
  double m_dBehindUntil = -1;  // the status line is red until then
};

// While the counters of lost notifications rose within this many seconds, the client is
// behind.
constexpr double kBehindSeconds = 5.0;

#endif  // NORLEN_TOOLS_MONITOR_BOARD_OUTPUT_H_
