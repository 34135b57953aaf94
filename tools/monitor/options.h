// The command line of norlen-monitor: what to subscribe to, which queries to send, when to stop
// and how to print.
#ifndef NORLEN_TOOLS_MONITOR_OPTIONS_H_
#define NORLEN_TOOLS_MONITOR_OPTIONS_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "watch_options.h"  // KeySpec, QuerySpec, shared with the viewer

struct MonitorOptions {
  std::vector<std::string> ids;  // --id: whole identifiers to connect to
  std::vector<KeySpec> keys;     // --key
  std::vector<QuerySpec> queries;
  double dDurationSeconds = 10.0;
  uint64_t nCount = 0;  // stop after this many notifications; 0: no limit
  unsigned nCheckIntervalMs = 5000;
  unsigned nRefreshMs = 500;  // --refresh: between board redraws and record-file flushes
  bool bJson = false;
  bool bBoard = false;
  bool bFullStats = false;
  std::string recordPath;  // --record; empty: none
};

// What the caller does after ParseOptions.
struct ParseOutcome {
  bool bRun = false;          // the options are complete: run the monitor
  bool bShowVersion = false;  // --version: print the versions and exit 0 (bRun is false)
  int nExitCode = 0;          // when not running: 0 after --help or --version, 2 for bad arguments
};

// The exit statuses, as --help and the README list them.
constexpr int kExitClean = 0;    // the run ended by its duration, count or a stop request
constexpr int kExitFailure = 1;  // could not start, show or record, or a query went unanswered
constexpr int kExitUsage = 2;    // a bad argument, or nothing to subscribe to

// Parses argv (argv[0] is the program) into *pOptions. --help prints the usage to out; a bad
// argument prints one line with the reason and one pointing to --help to err. Any thread; keeps
// no state.
ParseOutcome ParseOptions(int argc, const char* const* argv, MonitorOptions* pOptions,
                          std::ostream& out, std::ostream& err);

#endif  // NORLEN_TOOLS_MONITOR_OPTIONS_H_
