/*
 * Turns each event into padded cells and writes them as one line. The handlers fill cell strings
 * and pass them to Row, which pads and joins them in the order and widths Begin used for the
 * header, so the two must change together. The cell and line strings are members reused by the
 * next event, so nothing may hold on to them. Identifiers, keys and texts are escaped before they
 * reach a cell. Result and Summary also write lines of their own that ignore the columns.
 */
#include "human_output.h"

#include <cstdio>
#include <ostream>

#include "safe_text.h"
#include "stats_table.h"

namespace {

// Column widths; a wider cell pushes the rest of its row to the right rather than being cut.
constexpr std::size_t kSecondsWidth = 9;
constexpr std::size_t kEventWidth = 6;
constexpr std::size_t kKindWidth = 4;
constexpr std::size_t kSlotWidth = 6;
constexpr std::size_t kIdWidth = 8;
constexpr std::size_t kKeyWidth = 16;
constexpr std::size_t kValuesWidth = 23;
const std::string kNone = "-";  // an empty cell

// Widths count bytes, and two blanks follow every cell: "12" in a width of 4, right-aligned, gives
// "  12  ".
void AppendPadded(std::string* pLine, const std::string& cell, std::size_t nWidth, bool bRight) {
  // The comparison comes first because the subtraction is unsigned: a cell longer than its column
  // would otherwise wrap to a huge padding.
  const std::size_t nPad = cell.size() < nWidth ? nWidth - cell.size() : 0;
  if (bRight) pLine->append(nPad, ' ');
  pLine->append(cell);
  if (!bRight) pLine->append(nPad, ' ');
  pLine->append("  ");
}

void AssignNumber(std::string* pCell, long long nValue) {
  // The longest 64-bit value has 20 characters with its sign, so it fits with its NUL.
  char sz[24];
  std::snprintf(sz, sizeof(sz), "%lld", nValue);
  pCell->assign(sz);
}

void AppendQuoted(std::string* pCell, const std::string& bytes) {
  pCell->push_back('"');
  AppendSafeString(pCell, bytes);
  pCell->push_back('"');
}

// The escaped form of bytes in a reused cell.
const std::string& Shown(std::string* pCell, const std::string& bytes) {
  // The result refers to *pCell itself, so two values shown in the same row need two cells; that
  // is why the id and the key each have their own member.
  pCell->clear();
  AppendSafeString(pCell, bytes);
  return *pCell;
}

}  // namespace

void HumanOutput::Begin(const StartEvent& /*event*/) {
  m_line.clear();
  const std::string names[] = {"t", "event", "kind", "slot", "id", "key", "values", "text"};
  AppendPadded(&m_line, names[0], kSecondsWidth, true);
  AppendPadded(&m_line, names[1], kEventWidth, false);
  AppendPadded(&m_line, names[2], kKindWidth, true);
  AppendPadded(&m_line, names[3], kSlotWidth, true);
  AppendPadded(&m_line, names[4], kIdWidth, false);
  AppendPadded(&m_line, names[5], kKeyWidth, false);
  AppendPadded(&m_line, names[6], kValuesWidth, false);
  m_line.append(names[7]);
  m_out << m_line << '\n' << std::flush;
  ThrowWhenUnwritten(m_out);
}

// The text comes last and is not padded, so it may have any length without shifting other columns.
void HumanOutput::Row(double dSeconds, const char* pszEvent, const std::string& kind,
                      const std::string& slot, const std::string& id, const std::string& key,
                      const std::string& values, const std::string& text) {
  char szSeconds[32];
  std::snprintf(szSeconds, sizeof(szSeconds), "%.3f", dSeconds);
  m_line.clear();
  AppendPadded(&m_line, szSeconds, kSecondsWidth, true);
  AppendPadded(&m_line, pszEvent, kEventWidth, false);
  AppendPadded(&m_line, kind, kKindWidth, true);
  AppendPadded(&m_line, slot, kSlotWidth, true);
  AppendPadded(&m_line, id, kIdWidth, false);
  AppendPadded(&m_line, key, kKeyWidth, false);
  AppendPadded(&m_line, values, kValuesWidth, false);
  m_line.append(text);
  while (!m_line.empty() && m_line.back() == ' ') m_line.pop_back();
  // The flush comes before the check so that a failed write surfaces at this row and not at some
  // later one.
  m_out << m_line << '\n' << std::flush;
  ThrowWhenUnwritten(m_out);
}

void HumanOutput::Notify(const NotifyEvent& e) {
  std::string& kind = m_cells[0];
  std::string& slot = m_cells[1];
  std::string& values = m_cells[2];
  std::string& text = m_cells[3];
  // A negative kind marks a refused pull; the posted kind is then still reported at the end of the
  // text.
  if (e.nKind < 0) {
    kind = kNone;
  } else {
    AssignNumber(&kind, e.nKind);
  }
  AssignNumber(&slot, e.nSlot);
  values.clear();
  for (int i = 0; i < e.nValues; ++i) {
    char sz[16];
    // Only later values get a leading blank, so 5 and -3 become "5 -3".
    std::snprintf(sz, sizeof(sz), i == 0 ? "%ld" : " %ld", static_cast<long>(e.values[i]));
    values.append(sz);
  }
  text.clear();
  if (e.bHasText) AppendQuoted(&text, e.text);
  // The refusal is tested first, so such a row is not also labelled as lacking a layout.
  if (e.nKind < 0) {
    text.append("(pull refused)");
  } else if (!e.bDecoded) {
    text.append("(no layout for this kind)");
  }
  // Notes follow one another with one blank between them: a refused pull posted as kind 3 reads
  // "(pull refused) (posted as kind 3)".
  if (e.nKind != e.nPostedKind) {
    char sz[40];
    std::snprintf(sz, sizeof(sz), "%s(posted as kind %d)", text.empty() ? "" : " ", e.nPostedKind);
    text.append(sz);
  }
  // The id and the key depend on separate flags, so a row can show one without the other. Both
  // branches are std::string objects, so no copy is made.
  Row(e.dSeconds, "notify", kind, slot, e.bHasId ? Shown(&m_id, e.id) : kNone,
      e.bDecoded ? Shown(&m_key, e.key) : kNone, values, text);
}

void HumanOutput::Text(const TextEvent& e) {
  std::string& kind = m_cells[0];
  std::string& slot = m_cells[1];
  std::string& values = m_cells[2];
  std::string& text = m_cells[3];
  AssignNumber(&kind, NORLEN_KIND_TEXT);
  AssignNumber(&slot, e.nTextId);
  values.assign("len=");
  values.append(std::to_string(e.nLength));
  text.clear();
  // The note on the length stands outside the quotes, so it can't be taken for content: an
  // abbreviated text of 5000 bytes ends in "... (5000 bytes)".
  if (e.bTaken) {
    AppendQuoted(&text, e.preview);
    if (e.bAbbreviated) text.append("... (" + std::to_string(e.nLength) + " bytes)");
  } else {
    text.assign("(not taken)");
  }
  Row(e.dSeconds, "text", kind, slot, kNone, kNone, values, text);
}

void HumanOutput::Query(const QueryEvent& e) {
  char szValues[64];
  std::snprintf(szValues, sizeof(szValues), "date=%ld seed=%ld n=%ld",
                static_cast<long>(e.nTradeDate), static_cast<long>(e.nResetSeed),
                static_cast<long>(e.nRecCount));
  char szText[64];
  // The result row prints the cookie in the same form, which lets a reader match an answer to its
  // query.
  std::snprintf(szText, sizeof(szText), "cookie=%lu%s", e.nCookie,
                e.bAccepted ? "" : " (refused by the library)");
  Row(e.dSeconds, "query", kNone, kNone, Shown(&m_id, e.bid), Shown(&m_key, e.key), szValues,
      szText);
}

void HumanOutput::Result(const ResultEvent& e) {
  char szValues[32];
  std::snprintf(szValues, sizeof(szValues), "value=%ld", e.nValue);
  std::string text = "cookie=" + std::to_string(e.nCookie);
  // Without a result there is no head, record or release to report, so the row ends here.
  if (!e.bFound) {
    text.append(" (no result in the store)");
    Row(e.dSeconds, "result", kNone, kNone, kNone, kNone, szValues, text);
    return;
  }
  // The byte is escaped like any text, so a control character can't break the row.
  const unsigned char chRebuild = static_cast<unsigned char>(e.chRebuild);
  text.append(" rebuild='");
  AppendSafeText(&text, &chRebuild, 1);
  text.append("' reccount=" + std::to_string(e.nRecCount) + " count=" + std::to_string(e.nCount) +
              " recsize=" + std::to_string(e.nRecSize));
  text.append(e.bReleased ? " released" : " (release refused)");
  Row(e.dSeconds, "result", kNone, kNone, kNone, kNone, szValues, text);
  std::string hex;
  AppendHex(&hex, e.head, sizeof(e.head), ' ');
  // Row has already flushed the main line; the indented lines below share one flush and one check
  // at the end.
  m_out << "          head    " << hex << '\n';
  // Records lie back to back, so record 2 of size 48 starts at byte 96. The index is widened
  // before the multiplication.
  for (int i = 0; i < e.nShownRecords; ++i) {
    hex.clear();
    AppendHex(&hex, e.shownRecords.data() + static_cast<std::size_t>(i) * e.nRecSize,
              static_cast<std::size_t>(e.nRecSize), ' ');
    m_out << "          rec " << i << "   " << hex << '\n';
  }
  // Records that could not be read are told apart from records merely left out: 10 counted and 3
  // shown gives "... 7 more". A count of zero prints neither.
  if (e.nCount > 0 && !e.bRecordsRead) {
    m_out << "          (records not copied)\n";
  } else if (e.nCount > e.nShownRecords) {
    m_out << "          ... " << (e.nCount - e.nShownRecords) << " more\n";
  }
  m_out << std::flush;
  ThrowWhenUnwritten(m_out);
}

void HumanOutput::Reconnect(const ReconnectEvent& e) {
  Row(e.dSeconds, "check", kNone, kNone, kNone, kNone, kNone,
      "fresh notification sink registered (registrations=" + std::to_string(e.nRegistrations) +
          ")");
}

void HumanOutput::Summary(const SummaryEvent& e, bool bFullStats) {
  // A run of no duration shows a rate of 0 instead of dividing by zero; 150 notifications in 60 s
  // show 2.5.
  const double dRate = e.dSeconds > 0 ? static_cast<double>(e.nNotifications) / e.dSeconds : 0;
  char sz[160];
  std::snprintf(sz, sizeof(sz),
                "summary: %.3f s, %llu notifications (%.1f/s), queries %llu sent, "
                "%llu answered, %llu re-registrations%s",
                e.dSeconds, static_cast<unsigned long long>(e.nNotifications), dRate,
                static_cast<unsigned long long>(e.nQueriesSent),
                static_cast<unsigned long long>(e.nQueriesAnswered),
                static_cast<unsigned long long>(e.nReconnects),
                e.bInterrupted ? ", interrupted" : "");
  m_out << sz << '\n';
  if (!e.unanswered.empty()) {
    m_out << "  never answered: " << e.unanswered.size() << " quer"
          << (e.unanswered.size() == 1 ? "y" : "ies") << " (cookie";
    for (const unsigned long nCookie : e.unanswered) m_out << ' ' << nCookie;
    m_out << ")\n";
  }
  m_out << "  by kind:";
  // Kinds that never occurred are left out, so the line may hold nothing but its label.
  for (int nKind = 0; nKind < 11; ++nKind) {
    if (e.perKind[nKind] != 0) m_out << "  " << nKind << ": " << e.perKind[nKind];
  }
  if (e.nRefused != 0) m_out << "  refused: " << e.nRefused;
  if (e.nOtherKinds != 0) m_out << "  other: " << e.nOtherKinds;
  m_out << '\n';
  if (!e.bHaveStats) {
    m_out << "  library: counters not available\n" << std::flush;
    return;
  }
  if (bFullStats) {
    m_out << "  library counters:\n";
    for (const StatRow& row : AllStatRows(e.stats)) {
      // Twenty digits hold the largest 64-bit counter, so the values stay aligned.
      std::snprintf(sz, sizeof(sz), "    %-22s %20llu", row.pszName,
                    static_cast<unsigned long long>(row.nValue));
      m_out << sz << '\n';
    }
  } else {
    m_out << "  library:";
    for (const StatRow& row : ShortStatRows(e.stats)) {
      m_out << ' ' << row.pszName << '=' << row.nValue;
    }
    m_out << '\n';
  }
  // Unlike the rows, the summary does not throw on a failed write; the stream keeps its failed
  // state for the check main makes after the run.
  m_out << std::flush;
}
