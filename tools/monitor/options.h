// The command line of norlen-monitor: what to subscribe to, which queries to send, when to stop
// and how to print.
#ifndef NORLEN_TOOLS_MONITOR_OPTIONS_H_
#define NORLEN_TOOLS_MONITOR_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One key to add under an identifier (--key ID:KEY).
struct KeySpec {
  std::string id;
  std::string key;
};

// One query to send (--query BID,KEY,TRADEDATE,RESETSEED,RECCOUNT); the texts fit MSGParamQuery.
struct QuerySpec {
  std::string bid;
  std::string key;
  int32_t nTradeDate = 0;
  int32_t nResetSeed = 0;
  int32_t nRecCount = 0;
};

// Reads a comma-separated list of "ID:KEY" (as the simulator names its market) into keys, in
// order; an entry that ParseKeySpec refuses is left out.
std::vector<KeySpec> ParseKeyList(const std::string& list);

namespace CLI {
class App;
}

// The command-line texts of --key, --query and --check-interval, checked while parsing and read
// after.
struct WatchTexts {
  std::vector<std::string> keys;
  std::vector<std::string> queries;
  std::string checkInterval;  // empty: not given
};

// Adds the options that say what to watch, which the monitor and the viewer read alike: --id into
// *pIds, --key, --query and --check-interval into *pTexts. Each value is checked as it is parsed
// (ids up to 8 and keys up to 16 characters, the query's five fields, a whole number of
// milliseconds), so that a bad one fails the parse with one line that says why. pszQueryHelp says
// what becomes of a query's answer. The pointers must outlive the parse.
void AddWatchOptions(CLI::App* pApp, std::vector<std::string>* pIds, WatchTexts* pTexts,
                     const char* pszQueryHelp);

// Reads the texts of a successful parse (each passed its check) into keys and queries, appended,
// and the check interval into *pCheckIntervalMs when one was given.
void ReadWatchTexts(const WatchTexts& texts, std::vector<KeySpec>* pKeys,
                    std::vector<QuerySpec>* pQueries, unsigned* pCheckIntervalMs);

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

// Longest identifier and key that a subscription and a record field hold.
constexpr std::size_t kMaxId = 8;
constexpr std::size_t kMaxKey = 16;

// Longest texts that MSGParamQuery holds (each field keeps one byte for its terminator).
constexpr std::size_t kMaxQueryBid = 8;
constexpr std::size_t kMaxQueryKey = 18;

// Reads "ID:KEY" into *pSpec (split at the first colon; ID of 1 to 8 and KEY of 1 to 16
// characters). Returns an empty string on success, else what is wrong (and *pSpec is
// unspecified).
std::string ParseKeySpec(const std::string& text, KeySpec* pSpec);

// Reads "BID,KEY,TRADEDATE,RESETSEED,RECCOUNT" into *pSpec: exactly five fields, BID of at most 8
// and KEY of at most 18 characters, three decimal 32-bit integers. Returns an empty string on
// success, else what is wrong.
std::string ParseQuerySpec(const std::string& text, QuerySpec* pSpec);

// Parses argv (argv[0] is the program) into *pOptions. --help prints the usage to out; a bad
// argument prints one line with the reason and one pointing to --help to err. Any thread; keeps
// no state.
ParseOutcome ParseOptions(int argc, const char* const* argv, MonitorOptions* pOptions,
                          std::ostream& out, std::ostream& err);

#endif  // NORLEN_TOOLS_MONITOR_OPTIONS_H_
