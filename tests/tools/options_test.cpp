// The monitor's command line: what it accepts, and that every bad argument ends with status 2,
// one line that names what is wrong and one that points to --help.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "options.h"

namespace {

// Everything one call to ParseOptions yields, with both streams captured as text, so a test can
// check the outcome, the options and the messages together.
struct Parsed {
  ParseOutcome outcome;
  MonitorOptions options;
  std::string out;
  std::string err;
};

// Runs the parser as main would. The arguments are taken by value because the program name is put
// in front of them.
Parsed Parse(std::vector<std::string> args) {
  // Fills the place of argv[0], so the first real argument sits at index 1.
  args.insert(args.begin(), "norlen-monitor");
  std::vector<const char*> argv;
  // The loop must bind by reference: the pointers lead into the strings of args, and a copy would
  // be gone after each step. For the same reason args must not change once argv is built.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  Parsed parsed;
  parsed.outcome =
      ParseOptions(static_cast<int>(argv.size()), argv.data(), &parsed.options, out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

// Gives --key and --query twice, to show that they collect entries in order instead of replacing
// the earlier one. --board is left out because it cannot be combined with --json.
TEST(MonitorOptions, ReadsEveryOption) {
  const Parsed p = Parse({"--id",
                          "DEMO",
                          "--key",
                          "DEMO:ALPHA",
                          "--key",
                          "X:Y:Z",
                          "--duration",
                          "2.5",
                          "--count",
                          "7",
                          "--query",
                          "B,K,20261222,-1,5",
                          "--query",
                          "12345678,123456789012345678,-2147483648,2147483647,0",
                          "--json",
                          "--stats",
                          "--check-interval",
                          "250",
                          "--record",
                          "out.jsonl",
                          "--refresh",
                          "50"});
  // Stops here if parsing failed, and prints the parser's own message as the reason.
  ASSERT_TRUE(p.outcome.bRun) << p.err;
  const MonitorOptions& o = p.options;
  EXPECT_EQ(std::vector<std::string>{"DEMO"}, o.ids);
  // The sizes are asserted before the elements are read, since indexing a shorter vector would be
  // undefined.
  ASSERT_EQ(2u, o.keys.size());
  EXPECT_EQ("DEMO", o.keys[0].id);
  EXPECT_EQ("ALPHA", o.keys[0].key);
  EXPECT_EQ("X", o.keys[1].id);  // split at the first colon only
  EXPECT_EQ("Y:Z", o.keys[1].key);
  EXPECT_DOUBLE_EQ(2.5, o.dDurationSeconds);
  EXPECT_EQ(7u, o.nCount);
  ASSERT_EQ(2u, o.queries.size());
  EXPECT_EQ("B", o.queries[0].bid);
  EXPECT_EQ("K", o.queries[0].key);
  EXPECT_EQ(20261222, o.queries[0].nTradeDate);
  EXPECT_EQ(-1, o.queries[0].nResetSeed);
  EXPECT_EQ(5, o.queries[0].nRecCount);
  // The longest texts that MSGParamQuery holds, and the ends of the 32-bit range.
  EXPECT_EQ("12345678", o.queries[1].bid);
  EXPECT_EQ("123456789012345678", o.queries[1].key);
  EXPECT_EQ(INT32_MIN, o.queries[1].nTradeDate);
  EXPECT_EQ(INT32_MAX, o.queries[1].nResetSeed);
  EXPECT_TRUE(o.bJson);
  EXPECT_TRUE(o.bFullStats);
  EXPECT_EQ(250u, o.nCheckIntervalMs);
  EXPECT_EQ("out.jsonl", o.recordPath);
  EXPECT_EQ(50u, o.nRefreshMs);
}

// The limits differ by option: --key takes 8 characters before the colon and 16 after it, while
// the key in --query may have 18. One character more is refused in the table of bad arguments
// below.
TEST(MonitorOptions, BoardAndTheLongestIdAndKey) {
  const Parsed p = Parse({"--board", "--id", "12345678", "--key", "12345678:1234567890123456"});
  ASSERT_TRUE(p.outcome.bRun) << p.err;
  EXPECT_TRUE(p.options.bBoard);
  EXPECT_EQ("12345678", p.options.ids[0]);
  EXPECT_EQ("1234567890123456", p.options.keys[0].key);
}

// No run with exit code 0 means that the request was met, unlike a bad argument, which also gives
// no run but ends with 2.
TEST(MonitorOptions, VersionAsksForTheVersions) {
  const Parsed p = Parse({"--version"});
  EXPECT_FALSE(p.outcome.bRun);
  EXPECT_TRUE(p.outcome.bShowVersion);
  EXPECT_EQ(0, p.outcome.nExitCode);
}

// An empty command line is valid and starts a run. A count of 0 can only come from the default,
// because --count 0 is refused.
TEST(MonitorOptions, DefaultsWithoutArguments) {
  const Parsed p = Parse({});
  ASSERT_TRUE(p.outcome.bRun);
  EXPECT_TRUE(p.options.ids.empty());
  EXPECT_TRUE(p.options.keys.empty());
  EXPECT_TRUE(p.options.queries.empty());
  EXPECT_DOUBLE_EQ(10.0, p.options.dDurationSeconds);
  EXPECT_EQ(0u, p.options.nCount);
  EXPECT_EQ(5000u, p.options.nCheckIntervalMs);
  EXPECT_FALSE(p.options.bJson);
  EXPECT_FALSE(p.options.bFullStats);
}

// Help goes to the output stream, not the error stream. Only fragments are looked for, so the
// wording around them may change without breaking the test.
TEST(MonitorOptions, HelpPrintsTheUsageAndSucceeds) {
  const Parsed p = Parse({"--help"});
  EXPECT_FALSE(p.outcome.bRun);
  EXPECT_EQ(0, p.outcome.nExitCode);
  EXPECT_NE(std::string::npos, p.out.find("Usage:"));
  EXPECT_NE(std::string::npos, p.out.find("--query"));
  EXPECT_NE(std::string::npos, p.out.find("Exit status:"));
  EXPECT_NE(std::string::npos, p.out.find("PLEXOM_SIM_REPLAY_SPEED"));
}

// The simulator's market list as the tools subscribe to it: entries in order, the malformed
// ones (no colon, an empty side, an empty entry, an id or key too long to subscribe) left out, a
// colon after the first kept in the key.
TEST(MonitorOptions, KeyListKeepsTheWellFormedEntriesInOrder) {
  // Of nine entries three survive. NINECHARS has 9 characters against a limit of 8 for the id, and
  // SEVENTEEN_CHARS_X has 17 against 16 for the key. A bad entry is dropped without ending the
  // list, so OAK:SPOT at the end still arrives.
  const std::vector<KeySpec> keys =
      ParseKeyList("DEMO:ALPHA,bad,:X,,Y:,DEMO:B:C,NINECHARS:X,D:SEVENTEEN_CHARS_X,OAK:SPOT");
  ASSERT_EQ(3u, keys.size());
  EXPECT_EQ("DEMO", keys[0].id);
  EXPECT_EQ("ALPHA", keys[0].key);
  EXPECT_EQ("DEMO", keys[1].id);
  EXPECT_EQ("B:C", keys[1].key);
  EXPECT_EQ("OAK", keys[2].id);
  EXPECT_EQ("SPOT", keys[2].key);
  // An empty list gives no entries, not one empty entry.
  EXPECT_TRUE(ParseKeyList("").empty());
}

// One refused command line, given without the program name, which Parse adds.
struct BadCase {
  std::vector<std::string> args;
  const char* pszReason;  // must appear in the error output
};

// Adds nothing to the gtest base; it only gives the table below a suite to run in, with each row
// as a test of its own.
class MonitorBadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(MonitorBadArguments, ExitWithTwoAndOneLineOfReason) {
  const Parsed p = Parse(GetParam().args);
  EXPECT_FALSE(p.outcome.bRun);
  EXPECT_EQ(2, p.outcome.nExitCode);
  // The first newline splits the error text: the reason must stand before it, and what follows
  // must equal the hint exactly, so a third line would fail the test.
  const std::size_t nFirstEnd = p.err.find('\n');
  ASSERT_NE(std::string::npos, nFirstEnd) << p.err;
  // A position of 0 means that the message starts with the program name, not merely that it
  // contains it.
  EXPECT_EQ(0u, p.err.find("norlen-monitor: ")) << p.err;
  EXPECT_NE(std::string::npos, p.err.substr(0, nFirstEnd).find(GetParam().pszReason)) << p.err;
  EXPECT_EQ("Run 'norlen-monitor --help' for the options.\n", p.err.substr(nFirstEnd + 1));
  // Nothing may reach the normal output, or a program reading it would take the complaint for
  // data.
  EXPECT_EQ("", p.out);
}

// Several rows sit just past a limit: 2147483648 is one more than an int32_t holds,
// 99999999999999999999 does not fit in 64 bits, and 1e999 overflows a double. "B,K,1,2," has five
// fields with the last one empty, so its complaint is about RECCOUNT, while "B,K,1,2" has four and
// fails on the number of fields. After --id or --key, a word that is itself an option is refused,
// so a forgotten value does not swallow the next option.
INSTANTIATE_TEST_SUITE_P(
    Table, MonitorBadArguments,
    ::testing::Values(BadCase{{"--query", "123456789,K,1,2,3"}, "BID '123456789' is longer than 8"},
                      BadCase{{"--query", "B,1234567890123456789,1,2,3"}, "longer than 18"},
                      BadCase{{"--query", "B,K,1x,2,3"}, "TRADEDATE '1x'"},
                      BadCase{{"--query", "B,K,1,2.5,3"}, "RESETSEED '2.5'"},
                      BadCase{{"--query", "B,K,1,2, 3"}, "RECCOUNT ' 3'"},
                      BadCase{{"--query", "B,K,1,2,2147483648"}, "RECCOUNT '2147483648'"},
                      BadCase{{"--query", "B,K,1,2,"}, "RECCOUNT ''"},
                      BadCase{{"--query", "B,K,1,2"}, "5 fields"},
                      BadCase{{"--query", "B,K,1,2,3,4"}, "5 fields"},
                      BadCase{{"--key", "DEMO"}, "is not ID:KEY"},
                      BadCase{{"--key", ":ALPHA"}, "needs both"},
                      BadCase{{"--key", "123456789:K"}, "ID '123456789' is longer than 8"},
                      BadCase{{"--key", "I:12345678901234567"}, "longer than 16"},
                      BadCase{{"--id", "123456789"}, "'123456789' is longer than 8"},
                      BadCase{{"--id", "--duration", "0.3"}, "'--duration' is an option"},
                      BadCase{{"--key", "--json"}, "'--json' is an option"},
                      BadCase{{"--duration", "0"}, "--duration: '0' is out of range"},
                      BadCase{{"--duration", "abc"}, "--duration: 'abc' is not a number"},
                      BadCase{{"--duration", "1e999"}, "'1e999' is not a number"},
                      BadCase{{"--count", "0"}, "--count: '0' is not a whole number"},
                      BadCase{{"--count", "-3"}, "--count: '-3' is not a whole number"},
                      BadCase{{"--count", "99999999999999999999"}, "not a whole number"},
                      BadCase{{"--check-interval", "0"}, "--check-interval: '0'"},
                      BadCase{{"--refresh", "10"}, "--refresh: '10'"},
                      BadCase{{"--board", "--json"}, "excludes"},
                      BadCase{{"--json", "extra"}, "extra"}, BadCase{{"--query"}, "--query"},
                      BadCase{{"--bogus"}, "--bogus"}));

}  // namespace
