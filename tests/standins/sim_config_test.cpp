// The simulator's settings: what each variable gives, and that a bad value is reported once,
// naming the variable and what is used instead.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim_config.h"

namespace {

using plexom::SymbolName;

// An entry that does not fit is dropped without its neighbours: "A:B:C,D:E" still gives D:E. Whole
// vectors are compared, so order counts too.
TEST(SimConfigTest, SymbolListKeepsOnlyEntriesThatFitTheRecords) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<SymbolName> symbols;
  };
  // The limits are tried from both sides: an id of 8 and a key of 16 characters pass, then the
  // next row goes over in one field at a time (9 with a short key, 17 with a short id), so each
  // limit is shown to work alone.
  const Case cases[] = {
      {"two entries", "AB:K1,CD:K2", {{"AB", "K1"}, {"CD", "K2"}}},
      {"widest fields", "12345678:1234567890123456", {{"12345678", "1234567890123456"}}},
      {"too wide", "123456789:K,ID:12345678901234567", {}},
      {"empty parts and entries", ":K,ID:,,ID", {}},
      {"repeats once", "A:B,A:B,A:C", {{"A", "B"}, {"A", "C"}}},
      {"a second colon", "A:B:C,D:E", {{"D", "E"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.symbols, plexom::ParseSymbolList(c.text));
  }
}

// Joins the defaults into ID:KEY text and parses that again. The lists differ if an entry is too
// wide, holds an extra colon or appears twice, since the parser drops those.
TEST(SimConfigTest, DefaultMarketFitsTheRecords) {
  const std::vector<SymbolName> symbols = plexom::DefaultSymbols();
  EXPECT_GE(symbols.size(), 4u);
  std::string list;
  for (const SymbolName& s : symbols) list += (list.empty() ? "" : ",") + s.first + ":" + s.second;
  EXPECT_EQ(symbols, plexom::ParseSymbolList(list)) << "every default entry would be accepted";
}

// Runs ConfigFrom on a map in place of the real environment, so the tests do not depend on the
// variables of the process. The pointers handed out belong to env, which outlives the call.
plexom::SimConfig ConfigOf(const std::map<std::string, std::string>& env,
                           std::vector<std::string>* pReports) {
  return plexom::ConfigFrom(
      [&env](const char* pszName) {
        const auto it = env.find(pszName);
        // Null stands for a variable that is not set; one set to "" gives a pointer to empty text
        // instead, a case with its own test below.
        return it == env.end() ? nullptr : it->second.c_str();
      },
      pReports);
}

// 64 is the highest thread count and 0 the lowest rate that the reports below allow, so these two
// bounds are shown to be inclusive.
TEST(SimConfigTest, GoodValuesAreTakenSilently) {
  std::vector<std::string> reports;
  const plexom::SimConfig config = ConfigOf({{"PLEXOM_SIM_THREADS", "64"},
                                             {"PLEXOM_SIM_RATE", "0"},
                                             {"PLEXOM_SIM_SEED", "42"},
                                             {"PLEXOM_SIM_SYMBOLS", "A:B"},
                                             {"PLEXOM_SIM_REPLAY", "run.jsonl"},
                                             {"PLEXOM_SIM_REPLAY_SPEED", "2.5"}},
                                            &reports);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(64, config.nThreads);
  EXPECT_EQ(0, config.nRate);
  EXPECT_EQ(42u, config.nSeed);
  EXPECT_EQ((std::vector<SymbolName>{{"A", "B"}}), config.symbols);
  EXPECT_EQ("run.jsonl", config.replayPath);
  EXPECT_DOUBLE_EQ(2.5, config.dReplaySpeed);
}

TEST(SimConfigTest, BadValuesAreReportedOnceWithTheValueUsedInstead) {
  const struct {
    const char* pszName;
    const char* pszValue;
    std::string report;  // the whole line
  } cases[] = {
      {"PLEXOM_SIM_RATE", "abc",
       "plexom: PLEXOM_SIM_RATE='abc' is not a whole number from 0 to 10000; using 20"},
      {"PLEXOM_SIM_RATE", "-5",
       "plexom: PLEXOM_SIM_RATE='-5' is not a whole number from 0 to 10000; using 20"},
      {"PLEXOM_SIM_RATE", "10001",
       "plexom: PLEXOM_SIM_RATE='10001' is not a whole number from 0 to 10000; using 20"},
      {"PLEXOM_SIM_THREADS", "1",
       "plexom: PLEXOM_SIM_THREADS='1' is not a whole number from 2 to 64; using 4"},
      {"PLEXOM_SIM_SEED", "12x",
       "plexom: PLEXOM_SIM_SEED='12x' is not a whole number from 0 to 9223372036854775807; "
       "using 1"},
      {"PLEXOM_SIM_SYMBOLS", "garbage",
       "plexom: PLEXOM_SIM_SYMBOLS='garbage' holds no ID:KEY entry (ids up to 8 bytes, keys up "
       "to 16); using the default market"},
      {"PLEXOM_SIM_SYMBOLS", "A:B,bad,123456789:K",
       "plexom: PLEXOM_SIM_SYMBOLS skips 'bad', '123456789:K' (not ID:KEY with an id up to 8 "
       "bytes and a key up to 16); using the 1 other entries"},
      {"PLEXOM_SIM_REPLAY_SPEED", "fast",
       "plexom: PLEXOM_SIM_REPLAY_SPEED='fast' is not 0 or a number from 0.01 to 1000; using 1"},
      {"PLEXOM_SIM_REPLAY_SPEED", "1e-9",
       "plexom: PLEXOM_SIM_REPLAY_SPEED='1e-9' is not 0 or a number from 0.01 to 1000; using 1"},
  };
  const plexom::SimConfig defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    std::vector<std::string> reports;
    const plexom::SimConfig config = ConfigOf({{c.pszName, c.pszValue}}, &reports);
    // One comparison checks both the wording and that there is exactly one report.
    EXPECT_EQ(std::vector<std::string>{c.report}, reports);
    // Checked in every row, also where another variable is the bad one: a bad value must not
    // disturb the other settings.
    EXPECT_EQ(defaults.nRate, config.nRate);
    EXPECT_EQ(defaults.nThreads, config.nThreads);
    // 'garbage' falls back to the default market while 'A:B,bad,123456789:K' keeps its one good
    // entry, so the rows share only that the list is not empty.
    EXPECT_FALSE(config.symbols.empty());
  }
}

// An empty value counts as unset, unlike 'garbage', which ends at the same market but is reported.
TEST(SimConfigTest, EmptyValuesKeepTheDefaultsSilently) {
  std::vector<std::string> reports;
  const plexom::SimConfig config =
      ConfigOf({{"PLEXOM_SIM_RATE", ""}, {"PLEXOM_SIM_SYMBOLS", ""}}, &reports);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(20, config.nRate);
  EXPECT_EQ(plexom::DefaultSymbols(), config.symbols);
  EXPECT_TRUE(config.replayPath.empty());
}

}  // namespace
