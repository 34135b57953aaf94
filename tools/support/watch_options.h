// The options that say what to watch, which the monitor and the viewer read alike (--id, --key,
// --query, --check-interval), the parsers of their values, and the checks that the tools' own
// options build on.
#ifndef NORLEN_TOOLS_SUPPORT_WATCH_OPTIONS_H_
#define NORLEN_TOOLS_SUPPORT_WATCH_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Reads a comma-separated list of "ID:KEY" (as the simulator names its market) into keys, in
// order; an entry that ParseKeySpec refuses is left out.
std::vector<KeySpec> ParseKeyList(const std::string& list);

namespace CLI {
class App;
class Validator;
}  // namespace CLI

// The command-line texts of --key, --query and --check-interval, checked while parsing and read
// after.
struct WatchTexts {
  std::vector<std::string> keys;
  std::vector<std::string> queries;
  std::string checkInterval;  // empty: not given
};

// Adds the options that say what to watch: --id into *pIds, --key, --query and --check-interval
// into *pTexts. Each value is checked as it is parsed (ids up to 8 and keys up to 16 characters,
// the query's five fields, a whole number of milliseconds), so that a bad one fails the parse
// with one line that says why. pszQueryHelp says what becomes of a query's answer. The pointers
// must outlive the parse.
void AddWatchOptions(CLI::App* pApp, std::vector<std::string>* pIds, WatchTexts* pTexts,
                     const char* pszQueryHelp);

// Reads the texts of a successful parse (each passed its check) into keys and queries, appended,
// and the check interval into *pCheckIntervalMs when one was given.
void ReadWatchTexts(const WatchTexts& texts, std::vector<KeySpec>* pKeys,
                    std::vector<QuerySpec>* pQueries, unsigned* pCheckIntervalMs);

// The checks under the options above, for a tool's further options (the callers include
// <CLI/CLI.hpp>).

// A whole decimal number without a sign, in [nLow, nHigh].
bool ParseWhole(const std::string& text, uint64_t nLow, uint64_t nHigh, uint64_t* pValue);

// CLI11 takes a value that begins with a dash when the option expects one; such a value is
// almost always the next option, so it is refused rather than swallowed. Returns the reason, or
// an empty string for a value that is not an option.
std::string NotAnOption(const std::string& text, const char* pszWhat);

// Adapts a check to a CLI11 validator that reports its error text.
CLI::Validator Check(std::function<std::string(const std::string&)> check);

// A validator of a whole number in [nLow, nHigh] of pszUnit.
CLI::Validator WholeNumber(uint64_t nLow, uint64_t nHigh, const char* pszUnit);

#endif  // NORLEN_TOOLS_SUPPORT_WATCH_OPTIONS_H_
