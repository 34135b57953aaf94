// Checks what one run of norlen-monitor on the simulator printed. run_monitor.cmake starts the
// monitor, saves its output and then runs this checker on it:
//   monitor_run_check [gtest flags] FILE KINDS COUNT
// KINDS: the kinds that the simulator's feed publishes ("0,1,2,3,4,5,8,9,10"); COUNT: the
// --count the monitor ran with (0: none).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Run {
  std::vector<std::string> lines;
  std::set<int> kinds;
  uint64_t nCount = 0;
};

// Filled by Load before the tests start; they only read it.
Run g_run;

std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// Parses the whole output again for each test, so a single line that is not a JSON object with a
// string "type" fails every test on this fixture.
class MonitorRunJson : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_run.lines.empty());
    for (const std::string& line : g_run.lines) {
      json object = json::parse(line, nullptr, false);
      ASSERT_FALSE(object.is_discarded()) << "not JSON: " << line;
      ASSERT_TRUE(object.is_object()) << line;
      ASSERT_TRUE(object.contains("type") && object["type"].is_string()) << line;
      objects.push_back(std::move(object));
    }
  }
  // The pointers lead into objects and hold as long as it does not change; only SetUp adds to it.
  std::vector<const json*> OfType(const char* pszType) const {
    std::vector<const json*> found;
    for (const json& object : objects) {
      // Reading a missing key of a const json is undefined, so this relies on SetUp having checked
      // "type".
      if (object["type"] == pszType) found.push_back(&object);
    }
    return found;
  }
  std::vector<json> objects;
};

TEST_F(MonitorRunJson, SummaryComesLastAndAgreesWithTheLines) {
  ASSERT_EQ(1u, OfType("summary").size());
  const json& summary = objects.back();
  ASSERT_EQ("summary", summary["type"]);
  // One counter for each kind from 0 to 10. The whole vectors are compared below, so per_kind must
  // have exactly 11 entries.
  std::vector<uint64_t> perKind(11, 0);
  for (const json* pLine : OfType("notify")) {
    const int nKind = (*pLine)["kind"];
    // Must come before the increment, which uses the kind as an index.
    ASSERT_TRUE(nKind >= 0 && nKind <= 10) << pLine->dump();
    ++perKind[static_cast<std::size_t>(nKind)];
  }
  // Kind 10 is reported in lines of type "text", so three such lines add 3 to its counter.
  perKind[10] += OfType("text").size();
  EXPECT_EQ(perKind, summary["per_kind"].get<std::vector<uint64_t>>());
  EXPECT_EQ(OfType("notify").size() + OfType("text").size(), summary["notifications"]);
  EXPECT_EQ(OfType("reconnect").size(), summary["reconnects"]);
  EXPECT_EQ(0, summary["refused"]);
  ASSERT_TRUE(summary["stats"].is_object());
  EXPECT_EQ(0, summary["stats"]["posts_failed"]);
}

TEST_F(MonitorRunJson, EveryPublishedKindAppearsWhole) {
  if (g_run.nCount != 0) GTEST_SKIP() << "a counted run sees only its first notifications";
  std::set<int> seen;
  for (const json* pLine : OfType("notify")) {
    const json& line = *pLine;
    // The monitor keeps up with the feed, so no slot is overwritten before it is pulled.
    EXPECT_EQ(line["posted_kind"], line["kind"]) << line.dump();
    EXPECT_TRUE(line["decoded"].get<bool>()) << line.dump();
    EXPECT_FALSE(line["key"].get<std::string>().empty()) << line.dump();
    seen.insert(line["kind"].get<int>());
  }
  for (const json* pLine : OfType("text")) {
    const json& line = *pLine;
    EXPECT_TRUE(line["taken"].get<bool>()) << line.dump();
    EXPECT_GT(line["length"].get<int>(), 0) << line.dump();
    // The monitor shows the first 120 bytes of a text.
    EXPECT_EQ(line["abbreviated"].get<bool>(), line["length"].get<int>() > 120) << line.dump();
    seen.insert(10);
  }
  // One way only: each expected kind must have been seen, but a further kind in the output is no
  // failure.
  for (const int nKind : g_run.kinds) EXPECT_EQ(1u, seen.count(nKind)) << "kind " << nKind;
}

TEST_F(MonitorRunJson, EveryQueryIsAnsweredAndReleased) {
  if (g_run.nCount != 0) GTEST_SKIP() << "a counted run may end before the answer";
  const std::vector<const json*> queries = OfType("query");
  ASSERT_FALSE(queries.empty());
  std::map<uint64_t, const json*> results;
  // Matched by cookie, so answers may come in another order than their queries. If two results
  // carried the same cookie, the later one would be kept.
  for (const json* pLine : OfType("result")) results[(*pLine)["cookie"]] = pLine;
  for (const json* pQuery : queries) {
    // An assertion, since a query that was not accepted has no answer to look for.
    ASSERT_TRUE((*pQuery)["accepted"].get<bool>()) << pQuery->dump();
    const auto it = results.find((*pQuery)["cookie"]);
    ASSERT_NE(results.end(), it) << "no answer for " << pQuery->dump();
    const json& result = *it->second;
    EXPECT_TRUE(result["found"].get<bool>()) << result.dump();
    EXPECT_TRUE(result["released"].get<bool>()) << result.dump();
    // 28 bytes at two hex digits each.
    EXPECT_EQ(56u, result["head"].get<std::string>().size());
    EXPECT_TRUE(result["records_read"].get<bool>()) << result.dump();
    const int nCount = result["count"];
    // At most four records are printed: a count of 10 gives 4, a count of 2 gives 2.
    EXPECT_EQ(std::min(nCount, 4), static_cast<int>(result["records"].size()));
    for (const json& record : result["records"]) {
      // Two hex digits per byte, so a rec_size of 16 needs 32 characters.
      EXPECT_EQ(2 * result["rec_size"].get<std::size_t>(), record.get<std::string>().size());
    }
  }
  EXPECT_EQ(queries.size(), objects.back()["queries_answered"]);
}

TEST_F(MonitorRunJson, StopsAfterTheCount) {
  if (g_run.nCount == 0) GTEST_SKIP() << "not a counted run";
  // Text lines count towards the limit as well as notify lines.
  EXPECT_EQ(g_run.nCount, OfType("notify").size() + OfType("text").size());
  EXPECT_EQ(g_run.nCount, objects.back()["notifications"]);
  EXPECT_FALSE(objects.back()["interrupted"].get<bool>());
}

// A run with nothing subscribed: only the simulator's keep-alives (every 500 ms) arrive, and
// checks every 50 ms find gaps without them.
using MonitorRunReconnect = MonitorRunJson;

// The alias shares the fixture but gives this test a suite name of its own, which a gtest filter
// can select.
TEST_F(MonitorRunReconnect, EveryFreshSinkIsReported) {
  const std::vector<const json*> reconnects = OfType("reconnect");
  ASSERT_FALSE(reconnects.empty());
  uint64_t nExpected = 1;
  for (const json* pLine : reconnects) {
    // The totals must run 1, 2, 3 without a gap. Together with the comparison of the final total
    // below, this shows that no registration went unreported.
    EXPECT_EQ(nExpected++, (*pLine)["sink_registrations"]) << pLine->dump();
  }
  const json& summary = objects.back();
  EXPECT_EQ(reconnects.size(), summary["reconnects"]);
  EXPECT_EQ(reconnects.size(), summary["stats"]["sink_registrations"]);
}

class MonitorRunHuman : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(g_run.lines.size(), 3u); }
};

TEST_F(MonitorRunHuman, HeaderRowsAndSummary) {
  const std::vector<std::string> header = Tokens(g_run.lines[0]);
  const std::vector<std::string> names = {"t",  "event", "kind",   "slot",
                                          "id", "key",   "values", "text"};
  EXPECT_EQ(names, header);
  std::size_t nSummary = 0;
  for (std::size_t i = 0; i < g_run.lines.size(); ++i) {
    // rfind with position 0 looks only at the start of the line, so this is a prefix test.
    if (g_run.lines[i].rfind("summary: ", 0) == 0) nSummary = i;
  }
  ASSERT_NE(0u, nSummary) << "no summary";
  EXPECT_NE(std::string::npos, g_run.lines[nSummary].find("queries 1 sent, 1 answered"));
  EXPECT_EQ(0u, g_run.lines[nSummary + 1].rfind("  by kind:", 0));
  // --stats: the whole table follows.
  bool bTable = false;
  for (std::size_t i = nSummary; i < g_run.lines.size(); ++i) {
    const std::vector<std::string> tokens = Tokens(g_run.lines[i]);
    // A table row is recognised by having just two tokens, a name and its value.
    bTable = bTable || (tokens.size() == 2 && tokens[0] == "sink_registrations");
  }
  EXPECT_TRUE(bTable);
}

TEST_F(MonitorRunHuman, EveryPublishedKindHasRows) {
  std::set<int> seen;
  for (const std::string& line : g_run.lines) {
    const std::vector<std::string> tokens = Tokens(line);
    // The columns are t, event, kind and slot, so the event is token 1 and the kind token 2. The
    // length is tested first, because shorter lines such as the summary's may lack them.
    if (tokens.size() < 4 || (tokens[1] != "notify" && tokens[1] != "text")) continue;
    EXPECT_EQ(std::string::npos, line.find("(pull refused)")) << line;
    seen.insert(std::atoi(tokens[2].c_str()));
  }
  for (const int nKind : g_run.kinds) EXPECT_EQ(1u, seen.count(nKind)) << "kind " << nKind;
}

TEST_F(MonitorRunHuman, QueryAndItsAnswer) {
  std::string cookie;
  for (const std::string& line : g_run.lines) {
    const std::vector<std::string> tokens = Tokens(line);
    // The cookie is the last token of the row, kept with its "cookie=" prefix for the search
    // below. Without a query row it stays empty and the assertion after the loop fails.
    if (tokens.size() >= 2 && tokens[1] == "query") cookie = tokens.back();
  }
  ASSERT_EQ(0u, cookie.rfind("cookie=", 0)) << "no query row";
  bool bAnswered = false;
  // Stops one line early, because each result row is checked together with the head line after it.
  for (std::size_t i = 0; i + 1 < g_run.lines.size(); ++i) {
    const std::vector<std::string> tokens = Tokens(g_run.lines[i]);
    if (tokens.size() < 2 || tokens[1] != "result") continue;
    // The text after the cookie marks its end: otherwise cookie=1 would also match cookie=12.
    EXPECT_NE(std::string::npos, g_run.lines[i].find(cookie + " rebuild=")) << g_run.lines[i];
    EXPECT_NE(std::string::npos, g_run.lines[i].find(" released")) << g_run.lines[i];
    EXPECT_EQ("head", Tokens(g_run.lines[i + 1])[0]);
    EXPECT_EQ(29u, Tokens(g_run.lines[i + 1]).size());  // "head" and 28 bytes
    bAnswered = true;
  }
  EXPECT_TRUE(bAnswered);
}

// Fails only when the file cannot be opened. An empty file loads, and the fixtures' SetUp then
// reports it. Blank lines are dropped, so "the next line" in the tests means the next one with
// content.
bool Load(const char* pszFile, const std::string& kinds, const char* pszCount) {
  std::ifstream in(pszFile);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    // getline removes only the line feed; a carriage return left over from Windows line ends would
    // stick to the last token.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) g_run.lines.push_back(line);
  }
  std::istringstream list(kinds);
  for (std::string kind; std::getline(list, kind, ',');)
    g_run.kinds.insert(std::atoi(kind.c_str()));
  // Text that is not a number gives 0, the same as a run without a count.
  g_run.nCount = std::strtoull(pszCount, nullptr, 10);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags from argv, so 4 means the program name and
  // the three arguments. The exit code 2 keeps a wrong call apart from failed tests, for which
  // RUN_ALL_TESTS returns 1.
  if (argc != 4 || !Load(argv[1], argv[2], argv[3])) {
    std::fprintf(stderr, "usage: monitor_run_check [gtest flags] FILE KINDS COUNT\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
