#include "options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <ostream>

namespace {

// A whole decimal 32-bit integer with an optional minus sign; nothing else around it.
bool ParseInt32(const std::string& text, int32_t* pValue) {
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  const std::from_chars_result r = std::from_chars(pBegin, pEnd, *pValue);
  return !text.empty() && r.ec == std::errc() && r.ptr == pEnd;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t nStart = 0;
  for (;;) {
    const std::size_t nComma = text.find(',', nStart);
    fields.push_back(text.substr(nStart, nComma - nStart));
    if (nComma == std::string::npos) return fields;
    nStart = nComma + 1;
  }
}

// Adapts a parse function to a CLI11 check that reports its error text.
template <typename Parsed>
CLI::Validator SpecCheck(std::string (*pParse)(const std::string&, Parsed*), const char* pszName) {
  return CLI::Validator(
      [pParse](std::string& text) {
        Parsed wanted;
        return pParse(text, &wanted);
      },
      "", pszName);
}

}  // namespace

std::string ParseKeySpec(const std::string& text, KeySpec* pSpec) {
  const std::size_t nColon = text.find(':');
  if (nColon == std::string::npos) return "'" + text + "' is not ID:KEY";
  pSpec->id = text.substr(0, nColon);
  pSpec->key = text.substr(nColon + 1);
  if (pSpec->id.empty() || pSpec->key.empty()) return "'" + text + "' needs both ID and KEY";
  return std::string();
}

std::string ParseQuerySpec(const std::string& text, QuerySpec* pSpec) {
  const std::vector<std::string> fields = SplitAtCommas(text);
  if (fields.size() != 5) {
    return "'" + text + "' is not BID,KEY,TRADEDATE,RESETSEED,RECCOUNT (5 fields)";
  }
  if (fields[0].size() > kMaxQueryBid) {
    return "BID '" + fields[0] + "' is longer than " + std::to_string(kMaxQueryBid) + " characters";
  }
  if (fields[1].size() > kMaxQueryKey) {
    return "KEY '" + fields[1] + "' is longer than " + std::to_string(kMaxQueryKey) + " characters";
  }
  // A zero byte cannot come from a command line, so the texts are whole once copied.
  pSpec->bid = fields[0];
  pSpec->key = fields[1];
  int32_t* const pNumbers[3] = {&pSpec->nTradeDate, &pSpec->nResetSeed, &pSpec->nRecCount};
  const char* const pszNames[3] = {"TRADEDATE", "RESETSEED", "RECCOUNT"};
  for (int i = 0; i < 3; ++i) {
    if (!ParseInt32(fields[2 + i], pNumbers[i])) {
      return std::string(pszNames[i]) + " '" + fields[2 + i] + "' is not a 32-bit integer";
    }
  }
  return std::string();
}

std::vector<KeySpec> ParseKeyList(const std::string& list) {
  std::vector<KeySpec> keys;
  for (const std::string& text : SplitAtCommas(list)) {
    KeySpec wanted;
    if (ParseKeySpec(text, &wanted).empty()) keys.push_back(wanted);
  }
  return keys;
}

void AddWatchOptions(CLI::App* pApp, std::vector<std::string>* pIds, WatchTexts* pTexts,
                     unsigned* pCheckIntervalMs, const char* pszQueryHelp) {
  pApp->add_option("--id", *pIds, "connect to a whole identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID");
  pApp->add_option("--key", pTexts->keys, "add one key under an identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID:KEY")
      ->check(SpecCheck(&ParseKeySpec, "ID:KEY"));
  pApp->add_option("--query", pTexts->queries, pszQueryHelp)
      ->allow_extra_args(false)
      ->type_name("BID,KEY,TRADEDATE,RESETSEED,RECCOUNT")
      ->check(SpecCheck(&ParseQuerySpec, "QUERY"));
  pApp->add_option("--check-interval", *pCheckIntervalMs,
                   "milliseconds between connection checks (default 5000)")
      ->type_name("MS")
      ->check(CLI::Range(1u, 86400000u).description(""));
}

void ReadWatchTexts(const WatchTexts& texts, std::vector<KeySpec>* pKeys,
                    std::vector<QuerySpec>* pQueries) {
  for (const std::string& text : texts.keys) {
    pKeys->emplace_back();
    ParseKeySpec(text, &pKeys->back());
  }
  for (const std::string& text : texts.queries) {
    pQueries->emplace_back();
    ParseQuerySpec(text, &pQueries->back());
  }
}

ParseOutcome ParseOptions(int argc, const char* const* argv, MonitorOptions* pOptions,
                          std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Watches what Norlen delivers: prints every notification as it arrives, sends queries and "
      "prints their answers, and ends with a summary and the library's counters.",
      "norlen-monitor"};
  app.failure_message([](const CLI::App* pApp, const CLI::Error& e) {
    return std::string("norlen-monitor: ") + e.what() + "\n\n" + pApp->help();
  });
  app.footer(
      "Without --id or --key it subscribes to the simulator's default symbols.\n"
      "Example: norlen-monitor --key DEMO:ALPHA --query DEMO,ALPHA,20261222,1,5 --json");

  MonitorOptions options;
  WatchTexts texts;
  AddWatchOptions(&app, &options.ids, &texts, &options.nCheckIntervalMs,
                  "send a query and print its answer (repeatable)");
  app.add_option("--duration", options.dDurationSeconds, "seconds to run (default 10)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.001, 1.0e7).description(""));
  app.add_option("--count", options.nCount, "stop after N notifications")
      ->type_name("N")
      ->check(CLI::Validator(CLI::PositiveNumber).description(""));
  app.add_flag("--json", options.bJson, "one JSON object per line instead of columns");
  app.add_flag("--stats", options.bFullStats, "print every library counter in the summary");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    ParseOutcome outcome;
    outcome.nExitCode = app.exit(e, out, err) == 0 ? 0 : 2;
    return outcome;
  }
  ReadWatchTexts(texts, &options.keys, &options.queries);
  *pOptions = std::move(options);
  ParseOutcome outcome;
  outcome.bRun = true;
  return outcome;
}
