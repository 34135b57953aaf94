/*
 * Keeps the latest state of each identifier and key pair in a table and renders it, either redrawn
 * in place with terminal escape sequences or as plain frames one after another. Notify and Text
 * only update rows and counters; drawing waits for Tick or Summary, which go through Draw to
 * Frame, where the whole picture is built as one string. Frame also moves the baselines for rates
 * and losses, so every call to it starts a new interval. In place, Begin hides the cursor and
 * Summary brings it back, so a run needs both.
 */
#include "board_output.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "human_output.h"
#include "safe_text.h"

namespace {

// Cell widths; a longer cell is cut, so the columns stay in place from frame to frame.
struct Column {
  const char* pszName;
  std::size_t nWidth;
  bool bRight;
};
// The order is tied to the indexes Frame fills: 0 to 3 by hand, 4 to 10 from kShownKinds, 11 and
// 12 by hand. A column added or moved here needs the same change there. Kind 1 has no column of
// its own, as it feeds last and change.
const Column kColumns[] = {{"id", 8, false},    {"key", 16, false}, {"last", 9, true},
                           {"change", 8, true}, {"k0", 13, false},  {"k2", 8, false},
                           {"k3", 13, false},   {"k4", 8, false},   {"k5", 15, false},
                           {"k8", 15, false},   {"k9", 20, false},  {"n/s", 6, true},
                           {"age", 5, true}};
constexpr std::size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);
// The kinds shown in the columns k0 .. k9, in order.
const int kShownKinds[] = {0, 2, 3, 4, 5, 8, 9};

// The padding cannot go below zero, because the cell is cut to the width first. For example, "12"
// in a right-aligned column of width 5 gives three spaces, "12" and the separating space.
void AppendCell(std::string* pLine, const std::string& cell, const Column& column) {
  const std::string shown = cell.size() > column.nWidth ? cell.substr(0, column.nWidth) : cell;
  const std::size_t nPad = column.nWidth - shown.size();
  if (column.bRight) pLine->append(nPad, ' ');
  pLine->append(shown);
  if (!column.bRight) pLine->append(nPad, ' ');
  pLine->push_back(' ');
}

std::string Number(long long nValue) { return std::to_string(nValue); }

std::string Fixed(double dValue, int nDecimals) {
  char sz[48];
  std::snprintf(sz, sizeof(sz), "%.*f", nDecimals, dValue);
  return sz;
}

// Values first, then the text: a cut then loses the end of the text, never a value.
std::string CellText(const BoardCell& cell, const std::string& rowId, int nKind) {
  if (!cell.bSet) return "-";
  std::string text;
  // Values 5 and 7 with the text AB give "5 7 AB".
  for (int i = 0; i < cell.nValues; ++i) {
    if (i > 0) text.push_back(' ');
    text.append(Number(cell.values[i]));
  }
  // Kind 0 carries no identifier field; its text, when it is the row's identifier, says nothing.
  if (cell.bHasText && !(nKind == 0 && cell.text == rowId)) {
    if (!text.empty()) text.push_back(' ');
    AppendSafeString(&text, cell.text);
  }
  return text;
}

// Widths of 0 and 1 leave the line whole; 0 is what Draw passes when it has no width. At 80
// columns a line keeps at most 79 bytes.
void CutTo(std::string* pLine, int nColumns) {
  // One column is kept free: a line that fills the width makes some terminals wrap.
  if (nColumns > 1 && pLine->size() > static_cast<std::size_t>(nColumns - 1)) {
    pLine->resize(static_cast<std::size_t>(nColumns - 1));
  }
}

}  // namespace

BoardOutput::BoardOutput(std::ostream& out, bool bInPlace, int (*pfnColumns)(),
                         const std::vector<KeySpec>& keys, int (*pfnRows)())
    : m_out(out), m_bInPlace(bInPlace), m_pfnColumns(pfnColumns), m_pfnRows(pfnRows) {
  // Requested symbols get their rows at once, so they head the table in the order given and show
  // dashes until something arrives. A repeated request finds the existing row.
  for (const KeySpec& wanted : keys) RowFor(wanted.id, wanted.key);
}

BoardRow& BoardOutput::RowFor(const std::string& id, const std::string& key) {
  for (BoardRow& row : m_rows) {
    if (row.id == id && row.key == key) return row;
  }
  m_rows.emplace_back();
  m_rows.back().id = id;
  m_rows.back().key = key;
  return m_rows.back();
}

void BoardOutput::Begin(const StartEvent& /*event*/) {
  // Hide the cursor and start from an empty screen.
  if (m_bInPlace) m_out << "\x1b[?25l\x1b[2J" << std::flush;
}

void BoardOutput::Notify(const NotifyEvent& e) {
  ++m_nNotifications;
  // The kind indexes row.kinds below, so one outside 0 to 9 must stop here. Such notifications,
  // and undecoded ones, are still in the total in the title.
  if (!e.bDecoded || e.nKind < 0 || e.nKind > 9) return;
  // Kind 0 has no identifier field: its text carries the identifier, as the other layouts' Id.
  BoardRow& row = RowFor(e.nKind == 0 ? e.text : e.id, e.key);
  ++row.nCount;
  row.dLastUpdate = e.dSeconds;
  if (e.nKind == NORLEN_KIND_KEY_VALUE_1) {
    // The first value is kept for the whole run, and change is measured from it: 100 followed by
    // 103 shows +3.
    if (!row.bHasValue) row.nFirstValue = e.values[0];
    row.bHasValue = true;
    row.nLastValue = e.values[0];
  }
  BoardCell& cell = row.kinds[e.nKind];
  cell.bSet = true;
  cell.nValues = e.nValues;
  cell.values[0] = e.values[0];
  cell.values[1] = e.values[1];
  cell.bHasText = e.bHasText;
  cell.text = e.text;
}

void BoardOutput::Text(const TextEvent& e) {
  ++m_nNotifications;
  m_bHaveText = true;
  m_nLatestTextId = e.nTextId;
  m_nLatestTextLength = e.nLength;
  m_latestText = e.preview;
}

std::string BoardOutput::Frame(const TickEvent& status, bool bColour, int nColumns, int nRows) {
  std::string frame;
  std::string line;
  const double dInterval = status.dSeconds - m_dLastFrame;
  m_dLastFrame = status.dSeconds;

  char sz[200];
  std::snprintf(sz, sizeof(sz),
                "norlen-monitor  %.1f s  %llu notifications  queries %llu sent, %llu answered",
                status.dSeconds, static_cast<unsigned long long>(m_nNotifications),
                static_cast<unsigned long long>(status.nQueriesSent),
                static_cast<unsigned long long>(status.nQueriesAnswered));
  line = sz;
  CutTo(&line, nColumns);
  frame.append(line).push_back('\n');

  if (status.bHaveStats) {
    const NorlenStats& s = status.stats;
    const uint64_t nLost = s.PostsFailed + s.OverwrittenUnread;
    // Each rise in the losses keeps the warning up for kBehindSeconds from this frame, so a single
    // loss stays visible over several frames.
    if (nLost > m_nLostBefore) m_dBehindUntil = status.dSeconds + kBehindSeconds;
    // The baseline follows the total down as well, so if the counters restart lower, the next loss
    // still shows as a rise.
    m_nLostBefore = nLost;
    const bool bBehind = status.dSeconds < m_dBehindUntil;
    std::snprintf(sz, sizeof(sz),
                  "library: posted=%llu posts_failed=%llu overwritten_unread=%llu "
                  "re-registrations=%llu%s",
                  static_cast<unsigned long long>(s.Posted),
                  static_cast<unsigned long long>(s.PostsFailed),
                  static_cast<unsigned long long>(s.OverwrittenUnread),
                  static_cast<unsigned long long>(s.SinkRegistrations),
                  bBehind ? "  BEHIND: notifications lost" : "");
    line = sz;
    CutTo(&line, nColumns);
    // The colour is added after the cut, so its codes take no width and the closing reset is never
    // cut off.
    if (bBehind && bColour) line = "\x1b[1;31m" + line + "\x1b[0m";
  } else {
    line = "library: counters not available";
  }
  frame.append(line).push_back('\n');
  frame.push_back('\n');

  line.clear();
  for (const Column& column : kColumns) AppendCell(&line, column.pszName, column);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  CutTo(&line, nColumns);
  frame.append(line).push_back('\n');

  // Title, status, blank, column names, blank and text take six lines; the frame leaves the
  // terminal's last line free, or its final newline would scroll the title away.
  constexpr int kFixedLines = 6;
  std::size_t nShown = m_rows.size();
  if (nRows > 0 && kFixedLines + static_cast<int>(m_rows.size()) > nRows - 1) {
    // With 24 terminal rows and 20 symbols, 6 + 20 exceeds 23, so 24 - 1 - 6 - 1 = 16 are shown,
    // and with the note the frame has 23 lines. With 17 symbols all fit.
    nShown = static_cast<std::size_t>(std::max(0, nRows - 1 - kFixedLines - 1));  // and the note
  }
  std::size_t nRow = 0;
  for (BoardRow& row : m_rows) {
    // Hidden rows still pass through the next two lines, so their rate is right in the first frame
    // that has room for them.
    const bool bShown = nRow++ < nShown;
    // 30 notifications in 2 seconds give 15.0. Two frames with the same time, such as a summary
    // right after a tick, give 0 instead of a division by zero.
    row.dRate = dInterval > 0 ? static_cast<double>(row.nCount - row.nCountAtDraw) / dInterval : 0;
    row.nCountAtDraw = row.nCount;
    if (!bShown) continue;
    std::string cells[kColumnCount];
    AppendSafeString(&cells[0], row.id.empty() ? std::string("-") : row.id);
    AppendSafeString(&cells[1], row.key);
    cells[2] = row.bHasValue ? Number(row.nLastValue) : "-";
    const long long nChange = static_cast<long long>(row.nLastValue) - row.nFirstValue;
    cells[3] = row.bHasValue ? (nChange > 0 ? "+" : "") + Number(nChange) : "-";
    for (std::size_t i = 0; i < sizeof(kShownKinds) / sizeof(kShownKinds[0]); ++i) {
      cells[4 + i] = CellText(row.kinds[kShownKinds[i]], row.id, kShownKinds[i]);
    }
    cells[11] = Fixed(row.dRate, 1);
    // A negative dLastUpdate marks a row that has had no notification yet, such as one made by the
    // constructor.
    cells[12] = row.dLastUpdate < 0 ? "-" : Fixed(status.dSeconds - row.dLastUpdate, 1);
    line.clear();
    for (std::size_t i = 0; i < kColumnCount; ++i) AppendCell(&line, cells[i], kColumns[i]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    CutTo(&line, nColumns);
    frame.append(line).push_back('\n');
  }
  if (nShown < m_rows.size()) {
    line = Number(static_cast<long long>(m_rows.size() - nShown)) + " of " +
           Number(static_cast<long long>(m_rows.size())) + " symbols not shown: the terminal has " +
           Number(nRows) + " rows";
    CutTo(&line, nColumns);
    frame.append(line).push_back('\n');
  }

  frame.push_back('\n');
  if (m_bHaveText) {
    // The length is the one the event reported for the text, while the characters that follow are
    // only its preview.
    line = "text " + Number(m_nLatestTextId) + " (" + Number(m_nLatestTextLength) + " bytes): ";
    AppendSafeString(&line, m_latestText);
  } else {
    line = "text: none yet";
  }
  CutTo(&line, nColumns);
  frame.append(line).push_back('\n');
  // Every line ends in a newline, the last included; the loop in Draw relies on it and would drop
  // an unfinished tail.
  return frame;
}

void BoardOutput::Draw(const TickEvent& status) {
  // The size is asked for at every draw, so a resized terminal is followed. Plain output gets 0
  // for both, which means no cutting and no hidden rows.
  const int nColumns = m_bInPlace && m_pfnColumns != nullptr ? m_pfnColumns() : 0;
  const int nRows = m_bInPlace && m_pfnRows != nullptr ? m_pfnRows() : 0;
  const std::string frame = Frame(status, m_bInPlace, nColumns, nRows);
  if (!m_bInPlace) {
    m_out << frame << '\n' << std::flush;
    ThrowWhenUnwritten(m_out);
    return;
  }
  // Home, then every line cleared to its end, then everything below the frame cleared.
  std::string screen = "\x1b[H";
  std::size_t nStart = 0;
  // Lines are overwritten and only their remains erased, so a shorter line leaves nothing of the
  // old one behind and the screen is not blanked between frames.
  for (std::size_t nEnd = frame.find('\n'); nEnd != std::string::npos;
       nStart = nEnd + 1, nEnd = frame.find('\n', nStart)) {
    screen.append(frame, nStart, nEnd - nStart);
    screen.append("\x1b[K\n");
  }
  screen.append("\x1b[J");
  m_out << screen << std::flush;
  ThrowWhenUnwritten(m_out);
}

void BoardOutput::Tick(const TickEvent& event) { Draw(event); }

void BoardOutput::Summary(const SummaryEvent& e, bool bFullStats) {
  // The closing totals are repacked as a tick, so the last frame agrees with the summary printed
  // under it.
  TickEvent last;
  last.dSeconds = e.dSeconds;
  last.bHaveStats = e.bHaveStats;
  last.stats = e.stats;
  last.nQueriesSent = e.nQueriesSent;
  last.nQueriesAnswered = e.nQueriesAnswered;
  last.nReconnects = e.nReconnects;
  Draw(last);
  // The cursor back, and the summary below the last frame.
  if (m_bInPlace) m_out << "\x1b[?25h\n";
  HumanOutput(m_out).Summary(e, bFullStats);
}
