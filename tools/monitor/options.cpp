/*
 * Turns the command line into a MonitorOptions and tells the caller whether to run, show versions
 * or exit. CLI11 handles the syntax, the help and the conflicts between options, while numeric
 * options are first collected as text and checked during the parse. Only after a successful parse
 * are those texts converted and the result handed to the caller.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace {

// Follows the CLI11 convention for a check: an empty string accepts the text, anything else is the
// error message. The end pointer must reach the end of the text, so "2.5" passes while "2.5s" is
// refused; strtod also reads "inf" and "nan", which isfinite turns away.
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

  // Filled locally first, so *pOptions keeps its old contents when parsing fails or only the
  // version is wanted.
  MonitorOptions options;
  WatchTexts watch;
  // Kept as text so that an option that was not given stays empty and the default in
  // MonitorOptions stands.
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
  // The pointer is kept so that --board can name --json as an option it cannot be combined with.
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
    // CLI11 reports --help as an exception too: exit prints the usage to out and returns 0. Its
    // various non-zero codes for bad arguments all become kExitUsage, so callers see just 0 or 2.
    outcome.nExitCode = app.exit(e, out, err) == 0 ? kExitClean : kExitUsage;
    return outcome;
  }
  // Tested after the parse, so a bad argument beside --version is still an error.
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
  // The same bounds as in the check above; at most 60000, the value fits an unsigned without loss.
  if (ParseWhole(refreshText, 50, 60000, &nValue))
    options.nRefreshMs = static_cast<unsigned>(nValue);
  *pOptions = std::move(options);
  // bRun is set on this path alone, after the options have been handed over.
  ParseOutcome outcome;
  outcome.bRun = true;
  return outcome;
}
