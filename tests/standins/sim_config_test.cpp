// The market list that PLEXOM_SIM_SYMBOLS gives: what is taken and what is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_config.h"

namespace {

using plexom::SymbolName;

TEST(SimConfigTest, SymbolListKeepsOnlyEntriesThatFitTheRecords) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<SymbolName> symbols;
  };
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

TEST(SimConfigTest, DefaultMarketFitsTheRecords) {
  const std::vector<SymbolName> symbols = plexom::DefaultSymbols();
  EXPECT_GE(symbols.size(), 4u);
  std::string list;
  for (const SymbolName& s : symbols) list += (list.empty() ? "" : ",") + s.first + ":" + s.second;
  EXPECT_EQ(symbols, plexom::ParseSymbolList(list)) << "every default entry would be accepted";
}

}  // namespace
