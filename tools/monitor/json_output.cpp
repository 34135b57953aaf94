/*
 * Writes each event as one JSON object, built in the single m_line that all handlers share. A
 * handler calls Begin, which drops the previous line, adds its members in a fixed order and ends
 * with Write. Members that don't apply to a notification or text are written as null, so their
 * keys stay present; a result that was not found leaves its remaining members out instead.
 */
#include "json_output.h"

#include <ostream>

#include "monitor_version.h"
#include "stats_table.h"

// End appends the closing brace, so this may run only once per line. The flush makes a write error
// visible to the check.
void JsonOutput::Write() {
  m_out << m_line.End() << std::flush;
  ThrowWhenUnwritten(m_out);
}

void JsonOutput::Begin(const StartEvent& e) {
  m_line.Begin("start", e.dSeconds, e.nWallMs);
  m_line.Int("version", kJsonStreamVersion);
  m_line.Ascii("monitor_version", kMonitorVersion);
  m_line.Bytes("library_version", e.libraryVersion);
  m_line.Bool("simulator", e.bSimulator);
  Write();
}

void JsonOutput::Notify(const NotifyEvent& e) {
  m_line.Begin("notify", e.dSeconds, e.nWallMs);
  m_line.Int("kind", e.nKind);
  m_line.Int("posted_kind", e.nPostedKind);
  m_line.Int("slot", e.nSlot);
  m_line.Bool("decoded", e.bDecoded);
  // Null means absent, which a reader can tell from an empty string. The id has its own flag,
  // apart from the one for the key.
  if (e.bHasId) {
    m_line.Bytes("id", e.id);
  } else {
    m_line.Null("id");
  }
  if (e.bDecoded) {
    m_line.Bytes("key", e.key);
  } else {
    m_line.Null("key");
  }
  // The array is written even without values, as [].
  m_line.BeginArray("values");
  for (int i = 0; i < e.nValues; ++i) m_line.ValueInt(e.values[i]);
  m_line.EndArray();
  if (e.bHasText) {
    m_line.Bytes("text", e.text);
  } else {
    m_line.Null("text");
  }
  Write();
}

void JsonOutput::Text(const TextEvent& e) {
  m_line.Begin("text", e.dSeconds, e.nWallMs);
  m_line.Int("kind", NORLEN_KIND_TEXT);
  m_line.Int("text_id", e.nTextId);
  m_line.Int("length", e.nLength);
  m_line.Bool("taken", e.bTaken);
  // The text is only the preview; when abbreviated is true, compare it with length, which gives
  // the size of the whole text.
  if (e.bTaken) {
    m_line.Bytes("text", e.preview);
  } else {
    m_line.Null("text");
  }
  m_line.Bool("abbreviated", e.bAbbreviated);
  Write();
}

// Leaves the object open: the caller must close it with End, as Write does here.
void PutQueryLine(JsonLine* pLine, const QueryEvent& e) {
  pLine->Begin("query", e.dSeconds, e.nWallMs);
  pLine->Uint("cookie", e.nCookie);
  pLine->Bool("accepted", e.bAccepted);
  pLine->Bytes("bid", e.bid);
  pLine->Bytes("key", e.key);
  pLine->Int("trade_date", e.nTradeDate);
  pLine->Int("reset_seed", e.nResetSeed);
  pLine->Int("rec_count", e.nRecCount);
}

void JsonOutput::Query(const QueryEvent& e) {
  PutQueryLine(&m_line, e);
  Write();
}

void JsonOutput::Result(const ResultEvent& e) {
  m_line.Begin("result", e.dSeconds, e.nWallMs);
  m_line.Uint("cookie", e.nCookie);
  m_line.Int("value", e.nValue);
  m_line.Bool("found", e.bFound);
  if (e.bFound) {
    const unsigned char chRebuild = static_cast<unsigned char>(e.chRebuild);
    m_line.Bytes("rebuild", &chRebuild, 1);
    m_line.Int("rec_count", e.nRecCount);
    m_line.Int("count", e.nCount);
    m_line.Int("rec_size", e.nRecSize);
    m_line.Hex("head", e.head, sizeof(e.head));
    m_line.Bool("records_read", e.bRecordsRead);
    m_line.BeginArray("records");
    // The array holds just the shown records, so count can exceed its length. Each record is found
    // at its index times rec_size in one contiguous buffer.
    for (int i = 0; i < e.nShownRecords; ++i) {
      m_line.ValueHex(e.shownRecords.data() + static_cast<std::size_t>(i) * e.nRecSize,
                      static_cast<std::size_t>(e.nRecSize));
    }
    m_line.EndArray();
    m_line.Bool("released", e.bReleased);
  }
  Write();
}

void JsonOutput::Reconnect(const ReconnectEvent& e) {
  m_line.Begin("reconnect", e.dSeconds, e.nWallMs);
  m_line.Uint("sink_registrations", e.nRegistrations);
  Write();
}

void JsonOutput::Summary(const SummaryEvent& e, bool bFullStats) {
  m_line.Begin("summary", e.dSeconds, e.nWallMs);
  m_line.Uint("notifications", e.nNotifications);
  m_line.Number("rate", e.dSeconds > 0 ? static_cast<double>(e.nNotifications) / e.dSeconds : 0.0,
                1);
  m_line.BeginArray("per_kind");
  // Zeros are kept because the position in the array is the kind.
  for (const uint64_t n : e.perKind) m_line.ValueUint(n);
  m_line.EndArray();
  m_line.Uint("refused", e.nRefused);
  m_line.Uint("other_kinds", e.nOtherKinds);
  m_line.Uint("queries_sent", e.nQueriesSent);
  m_line.Uint("queries_answered", e.nQueriesAnswered);
  m_line.BeginArray("unanswered");
  for (const unsigned long nCookie : e.unanswered) m_line.ValueUint(nCookie);
  m_line.EndArray();
  m_line.Uint("reconnects", e.nReconnects);
  m_line.Bool("interrupted", e.bInterrupted);
  if (e.bHaveStats) {
    m_line.BeginObject("stats");
    // The flag changes which counters appear, so readers should look them up by name and not rely
    // on a fixed set.
    for (const StatRow& row : bFullStats ? AllStatRows(e.stats) : ShortStatRows(e.stats)) {
      m_line.Uint(row.pszName, row.nValue);
    }
    m_line.EndObject();
  } else {
    m_line.Null("stats");
  }
  Write();
}
