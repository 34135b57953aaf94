#include "json_output.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>

#include "safe_text.h"
#include "stats_table.h"

namespace {

// Keys stay in the order written, so every line starts with its type and time.
using json = nlohmann::ordered_json;

// Milliseconds are all a reader needs, and they keep the lines short.
double Seconds(double dSeconds) { return std::round(dSeconds * 1000.0) / 1000.0; }

json Line(const char* pszType, double dSeconds) {
  return json{{"type", pszType}, {"t", Seconds(dSeconds)}};
}

void Write(std::ostream& out, const json& line) {
  // ensure_ascii keeps a line readable by tools that do not decode UTF-8.
  out << line.dump(-1, ' ', true) << '\n' << std::flush;
}

json StatsObject(const std::vector<StatRow>& rows) {
  json stats = json::object();
  for (const StatRow& row : rows) stats[row.pszName] = row.nValue;
  return stats;
}

}  // namespace

void JsonOutput::Notify(const NotifyEvent& e) {
  json line = Line("notify", e.dSeconds);
  line["kind"] = e.nKind;
  line["posted_kind"] = e.nPostedKind;
  line["slot"] = e.nSlot;
  line["decoded"] = e.bDecoded;
  line["id"] = e.bHasId ? json(e.id) : json(nullptr);
  line["key"] = e.bDecoded ? json(e.key) : json(nullptr);
  json values = json::array();
  for (int i = 0; i < e.nValues; ++i) values.push_back(e.values[i]);
  line["values"] = std::move(values);
  line["text"] = e.bHasText ? json(e.text) : json(nullptr);
  Write(m_out, line);
}

void JsonOutput::Text(const TextEvent& e) {
  json line = Line("text", e.dSeconds);
  line["kind"] = NORLEN_KIND_TEXT;
  line["text_id"] = e.nTextId;
  line["length"] = e.nLength;
  line["taken"] = e.bTaken;
  line["text"] = e.bTaken ? json(e.preview) : json(nullptr);
  line["abbreviated"] = e.bAbbreviated;
  Write(m_out, line);
}

void JsonOutput::Query(const QueryEvent& e) {
  json line = Line("query", e.dSeconds);
  line["cookie"] = e.nCookie;
  line["accepted"] = e.bAccepted;
  line["bid"] = e.bid;
  line["key"] = e.key;
  line["trade_date"] = e.nTradeDate;
  line["reset_seed"] = e.nResetSeed;
  line["rec_count"] = e.nRecCount;
  Write(m_out, line);
}

void JsonOutput::Result(const ResultEvent& e) {
  json line = Line("result", e.dSeconds);
  line["cookie"] = e.nCookie;
  line["value"] = e.nValue;
  line["found"] = e.bFound;
  if (e.bFound) {
    const unsigned char chRebuild = static_cast<unsigned char>(e.chRebuild);
    std::string rebuild;
    AppendSafeText(&rebuild, &chRebuild, 1);
    line["rebuild"] = rebuild;
    line["rec_count"] = e.nRecCount;
    line["count"] = e.nCount;
    line["rec_size"] = e.nRecSize;
    std::string hex;
    AppendHex(&hex, e.head, sizeof(e.head), 0);
    line["head"] = hex;
    line["records_read"] = e.bRecordsRead;
    json records = json::array();
    for (int i = 0; i < e.nShownRecords; ++i) {
      hex.clear();
      AppendHex(&hex, e.shownRecords.data() + static_cast<std::size_t>(i) * e.nRecSize,
                static_cast<std::size_t>(e.nRecSize), 0);
      records.push_back(hex);
    }
    line["records"] = std::move(records);
    line["released"] = e.bReleased;
  }
  Write(m_out, line);
}

void JsonOutput::Reconnect(const ReconnectEvent& e) {
  json line = Line("reconnect", e.dSeconds);
  line["sink_registrations"] = e.nRegistrations;
  Write(m_out, line);
}

void JsonOutput::Summary(const SummaryEvent& e, bool bFullStats) {
  json line = Line("summary", e.dSeconds);
  line["notifications"] = e.nNotifications;
  line["rate"] = e.dSeconds > 0
                     ? std::round(static_cast<double>(e.nNotifications) / e.dSeconds * 10.0) / 10.0
                     : 0.0;
  line["per_kind"] = e.perKind;
  line["refused"] = e.nRefused;
  line["other_kinds"] = e.nOtherKinds;
  line["queries_sent"] = e.nQueriesSent;
  line["queries_answered"] = e.nQueriesAnswered;
  line["reconnects"] = e.nReconnects;
  line["interrupted"] = e.bInterrupted;
  if (e.bHaveStats) {
    line["stats"] = StatsObject(bFullStats ? AllStatRows(e.stats) : ShortStatRows(e.stats));
  } else {
    line["stats"] = nullptr;
  }
  Write(m_out, line);
}
