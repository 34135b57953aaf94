#include "options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace {

// A whole decimal 32-bit integer with an optional minus sign; nothing else around it.
bool ParseInt32(const std::string& text, int32_t* pValue) {
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  const std::from_chars_result r = std::from_chars(pBegin, pEnd, *pValue);
  return !text.empty() && r.ec == std::errc() && r.ptr == pEnd;
}

// A whole decimal number without a sign, in [nLow, nHigh].
bool ParseWhole(const std::string& text, uint64_t nLow, uint64_t nHigh, uint64_t* pValue) {
  const char* const pBegin = text.data();
  const char* const pEnd = pBegin + text.size();
  const std::from_chars_result r = std::from_chars(pBegin, pEnd, *pValue);
  return !text.empty() && r.ec == std::errc() && r.ptr == pEnd && *pValue >= nLow &&
         *pValue <= nHigh;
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

// CLI11 takes a value that begins with a dash when the option expects one; such a value is
// almost always the next option, so it is refused rather than swallowed.
std::string NotAnOption(const std::string& text, const char* pszWhat) {
  if (!text.empty() && text[0] == '-') {
    return "'" + text + "' is an option, not " + pszWhat + " (the value is missing)";
  }
  return std::string();
}

// Adapts a check to a CLI11 validator that reports its error text.
CLI::Validator Check(std::function<std::string(const std::string&)> check) {
  return CLI::Validator([check](std::string& text) { return check(text); }, "", "");
}

std::string CheckId(const std::string& text) {
  std::string reason = NotAnOption(text, "an identifier");
  if (!reason.empty()) return reason;
  if (text.empty()) return "an identifier cannot be empty";
  if (text.size() > kMaxId) {
    return "identifier '" + text + "' is longer than " + std::to_string(kMaxId) + " characters";
  }
  return std::string();
}

std::string CheckKeySpec(const std::string& text) {
  std::string reason = NotAnOption(text, "ID:KEY");
  if (!reason.empty()) return reason;
  KeySpec wanted;
  return ParseKeySpec(text, &wanted);
}

std::string CheckQuerySpec(const std::string& text) {
  std::string reason = NotAnOption(text, "BID,KEY,TRADEDATE,RESETSEED,RECCOUNT");
  if (!reason.empty()) return reason;
  QuerySpec wanted;
  return ParseQuerySpec(text, &wanted);
}

std::string CheckSeconds(const std::string& text) {
  char* pEnd = nullptr;
  const double dValue = std::strtod(text.c_str(), &pEnd);
  if (text.empty() || pEnd != text.c_str() + text.size() || !std::isfinite(dValue)) {
    return "'" + text + "' is not a number of seconds";
  }
  if (dValue < 0.001 || dValue > 1.0e7) {
    return "'" + text + "' is out of range (0.001 to 10000000 seconds)";
  }
  return std::string();
}

CLI::Validator WholeNumber(uint64_t nLow, uint64_t nHigh, const char* pszUnit) {
  return Check([nLow, nHigh, pszUnit](const std::string& text) {
    uint64_t nValue = 0;
    if (ParseWhole(text, 0, UINT64_MAX, &nValue) && nValue >= nLow && nValue <= nHigh) {
      return std::string();
    }
    return "'" + text + "' is not a whole number of " + pszUnit + " (" + std::to_string(nLow) +
           (nHigh == UINT64_MAX ? " or more)" : " to " + std::to_string(nHigh) + ")");
  });
}

// A day: a longer period would hide a lost connection for good.
constexpr uint64_t kMaxCheckIntervalMs = 86400000;

const char kFooter[] =
    "Without --id or --key it subscribes to the simulator's market (PlexomSim_Symbols); beside\n"
    "a messaging library without the simulator, pass --id or --key.\n"
    "\n"
    "Exit status: 0 the run ended by --duration, --count, Ctrl+C or SIGTERM (on Windows also\n"
    "the console closing); 1 the window or the library could not be started, the output or the\n"
    "record file could not be written, or a query was never answered; 2 a bad argument, or\n"
    "nothing to subscribe to.\n"
    "\n"
    "The simulator (the stand-in messaging library) reads, when it starts:\n"
    "  PLEXOM_SIM_RATE          notifications per second per subscribed symbol, 0..10000 (20)\n"
    "  PLEXOM_SIM_SEED          seed of the market's random walk (1)\n"
    "  PLEXOM_SIM_SYMBOLS       the market, ID:KEY,ID:KEY,... (ids up to 8, keys up to 16)\n"
    "  PLEXOM_SIM_THREADS       library threads, 2..64 (4)\n"
    "  PLEXOM_SIM_REPLAY        a --record file to replay instead of the generated feed\n"
    "  PLEXOM_SIM_REPLAY_SPEED  1 recorded pace, 2 twice as fast, 0 as fast as possible (1)\n"
    "\n"
    "Example: norlen-monitor --key DEMO:ALPHA --query DEMO,ALPHA,20261222,1,5 --json";

}  // namespace

std::vector<KeySpec> ParseKeyList(const std::string& list) {
  std::vector<KeySpec> keys;
  for (const std::string& text : SplitAtCommas(list)) {
    KeySpec wanted;
    if (ParseKeySpec(text, &wanted).empty()) keys.push_back(wanted);
  }
  return keys;
}

void AddWatchOptions(CLI::App* pApp, std::vector<std::string>* pIds, WatchTexts* pTexts,
                     const char* pszQueryHelp) {
  pApp->add_option("--id", *pIds, "connect to a whole identifier, up to 8 characters (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID")
      ->check(Check(&CheckId));
  pApp->add_option("--key", pTexts->keys,
                   "add one key (up to 16 characters) under an identifier (repeatable)")
      ->allow_extra_args(false)
      ->type_name("ID:KEY")
      ->check(Check(&CheckKeySpec));
  pApp->add_option("--query", pTexts->queries, pszQueryHelp)
      ->allow_extra_args(false)
      ->type_name("BID,KEY,TRADEDATE,RESETSEED,RECCOUNT")
      ->check(Check(&CheckQuerySpec));
  pApp->add_option("--check-interval", pTexts->checkInterval,
                   "milliseconds between connection checks (default 5000)")
      ->type_name("MS")
      ->check(WholeNumber(1, kMaxCheckIntervalMs, "milliseconds"));
}

void ReadWatchTexts(const WatchTexts& texts, std::vector<KeySpec>* pKeys,
                    std::vector<QuerySpec>* pQueries, unsigned* pCheckIntervalMs) {
  for (const std::string& text : texts.keys) {
    pKeys->emplace_back();
    ParseKeySpec(text, &pKeys->back());
  }
  for (const std::string& text : texts.queries) {
    pQueries->emplace_back();
    ParseQuerySpec(text, &pQueries->back());
  }
  uint64_t nValue = 0;
  if (ParseWhole(texts.checkInterval, 1, kMaxCheckIntervalMs, &nValue)) {
    *pCheckIntervalMs = static_cast<unsigned>(nValue);
  }
}

std::string ParseKeySpec(const std::string& text, KeySpec* pSpec) {
  const std::size_t nColon = text.find(':');
  if (nColon == std::string::npos) return "'" + text + "' is not ID:KEY";
  pSpec->id = text.substr(0, nColon);
  pSpec->key = text.substr(nColon + 1);
  if (pSpec->id.empty() || pSpec->key.empty()) return "'" + text + "' needs both ID and KEY";
  if (pSpec->id.size() > kMaxId) {
    return "ID '" + pSpec->id + "' is longer than " + std::to_string(kMaxId) + " characters";
  }
  if (pSpec->key.size() > kMaxKey) {
    return "KEY '" + pSpec->key + "' is longer than " + std::to_string(kMaxKey) + " characters";
  }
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

ParseOutcome ParseOptions(int argc, const char* const* argv, MonitorOptions* pOptions,
                          std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Watches what Norlen delivers: prints every notification as it arrives (or keeps a board "
      "of the symbols), sends queries and prints their answers, records what it received for "
      "the simulator to replay, and ends with a summary and the library's counters.",
      "norlen-monitor"};
  // One line that says what is wrong, then where the options are explained.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("norlen-monitor: ") + e.what() +
           "\nRun 'norlen-monitor --help' for the options.\n";
  });
  app.footer(kFooter);

  MonitorOptions options;
  WatchTexts watch;
  std::string durationText;
  std::string countText;
  std::string refreshText;
  bool bVersion = false;
  AddWatchOptions(&app, &options.ids, &watch, "send a query and print its answer (repeatable)");
  app.add_option("--duration", durationText, "seconds to run (default 10)")
      ->type_name("SECONDS")
      ->check(Check(&CheckSeconds));
  app.add_option("--count", countText, "stop after N notifications")
      ->type_name("N")
      ->check(WholeNumber(1, UINT64_MAX, "notifications"));
  CLI::Option* pJson =
      app.add_flag("--json", options.bJson, "one JSON object per line (docs/monitor-json.md)");
  app.add_flag("--board", options.bBoard,
               "a board of the symbols, redrawn in place, instead of one line per event")
      ->excludes(pJson);
  app.add_option("--refresh", refreshText,
                 "milliseconds between board redraws and record flushes (default 500)")
      ->type_name("MS")
      ->check(WholeNumber(50, 60000, "milliseconds"));
  app.add_option("--record", options.recordPath,
                 "write what arrives to FILE for the simulator to replay (PLEXOM_SIM_REPLAY)")
      ->type_name("FILE")
      ->check(Check([](const std::string& text) { return NotAnOption(text, "a file name"); }));
  app.add_flag("--stats", options.bFullStats, "print every library counter in the summary");
  app.add_flag("--version", bVersion, "print the monitor's and the library's versions");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    ParseOutcome outcome;
    outcome.nExitCode = app.exit(e, out, err) == 0 ? kExitClean : kExitUsage;
    return outcome;
  }
  if (bVersion) {
    ParseOutcome outcome;
    outcome.bShowVersion = true;
    return outcome;
  }
  ReadWatchTexts(watch, &options.keys, &options.queries, &options.nCheckIntervalMs);
  // The checks above accepted every text, so these conversions succeed.
  if (!durationText.empty()) options.dDurationSeconds = std::strtod(durationText.c_str(), nullptr);
  uint64_t nValue = 0;
  if (ParseWhole(countText, 1, UINT64_MAX, &nValue)) options.nCount = nValue;
  if (ParseWhole(refreshText, 50, 60000, &nValue))
    options.nRefreshMs = static_cast<unsigned>(nValue);
  *pOptions = std::move(options);
  ParseOutcome outcome;
  outcome.bRun = true;
  return outcome;
}
