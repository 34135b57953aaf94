// Both formats: JSON lines that any reader parses whatever bytes arrived, and human rows whose
// columns line up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "human_output.h"
#include "json_output.h"
#include "safe_text.h"

namespace {

using nlohmann::json;

// Splits at newlines and keeps blank lines inside the text as entries, so a stray one would upset
// the line counts below. The newline at the end adds no extra entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A plain decoded event that the tests alter as they need. The time has five decimals so that
// rounding shows: 1.23456 is expected as 1.235 in the JSON.
NotifyEvent KeyValueEvent() {
  NotifyEvent e;
  e.dSeconds = 1.23456;
  e.nPostedKind = 1;
  e.nKind = 1;
  e.nSlot = 17;
  e.bDecoded = true;
  e.bHasId = true;
  e.id = "DEMO";
  e.key = "ALPHA";
  e.values[0] = 42;
  e.nValues = 1;
  return e;
}

// An answer with more records than are shown. nCount is 6 while the eight bytes kept are four
// records of nRecSize 2, so 2 remain to be mentioned. nRecCount is 10 to keep it apart from
// nCount, and the rebuild character is unprintable to test escaping.
ResultEvent SixRecords() {
  ResultEvent e;
  e.nCookie = 3;
  e.nValue = -5;
  e.bFound = true;
  e.chRebuild = '\x01';
  e.nRecCount = 10;
  e.nCount = 6;
  e.nRecSize = 2;
  for (int i = 0; i < 28; ++i) e.head[i] = static_cast<unsigned char>(i);
  e.bRecordsRead = true;
  e.nShownRecords = kShownRecords;
  e.shownRecords = {0xa0, 0xa1, 0xb0, 0xb1, 0xc0, 0xc1, 0xd0, 0xd1};
  e.bReleased = true;
  return e;
}

// Sends one event of each type through a single JsonOutput, then parses every line on its own, as
// a reader of the stream would.
TEST(MonitorJson, OneParsableLinePerEvent) {
  std::ostringstream out;
  JsonOutput output(out);
  StartEvent start;
  start.libraryVersion = "9.8.7";
  start.bSimulator = true;
  output.Begin(start);
  output.Notify(KeyValueEvent());
  TextEvent text;
  text.nTextId = 9;
  text.nLength = 300;
  text.bTaken = true;
  text.preview = "abc";
  text.bAbbreviated = true;
  output.Text(text);
  QueryEvent query;
  query.nCookie = 3;
  query.bAccepted = true;
  query.bid = "DEMO";
  output.Query(query);
  output.Result(SixRecords());
  ReconnectEvent reconnect;
  reconnect.nRegistrations = 2;
  output.Reconnect(reconnect);
  SummaryEvent summary;
  summary.dSeconds = 2;
  summary.nNotifications = 5;
  summary.perKind[10] = 5;
  output.Summary(summary, false);

  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(7u, lines.size());
  std::vector<json> objects;
  // json::parse throws on malformed input, so a broken line fails the test here.
  for (const std::string& line : lines) objects.push_back(json::parse(line));
  const char* const types[] = {"start",  "notify",    "text",   "query",
                               "result", "reconnect", "summary"};
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(types[i], objects[i]["type"]);
    // Every line: its type, then t and ts, in that order.
    EXPECT_EQ(0u, lines[i].find("{\"type\":\"" + std::string(types[i]) + "\",\"t\":"));
    EXPECT_TRUE(objects[i]["ts"].is_string());
  }
  EXPECT_EQ(1, objects[0]["version"]);
  EXPECT_EQ("9.8.7", objects[0]["library_version"]);
  EXPECT_EQ(true, objects[0]["simulator"]);
  // Drops the start line, so from here on each index is one lower than in lines: objects[0] is the
  // notification and objects[5] the summary.
  objects.erase(objects.begin());

  EXPECT_DOUBLE_EQ(1.235, objects[0]["t"].get<double>());
  EXPECT_EQ(17, objects[0]["slot"]);
  EXPECT_EQ(json::array({42}), objects[0]["values"]);
  // A missing text is null and not an empty string, so a reader can tell the two apart.
  EXPECT_TRUE(objects[0]["text"].is_null());
  EXPECT_EQ(300, objects[1]["length"]);
  EXPECT_EQ(true, objects[1]["abbreviated"]);
  EXPECT_EQ(3, objects[2]["cookie"]);
  const json& result = objects[3];
  EXPECT_EQ(-5, result["value"]);
  EXPECT_EQ("\x01", result["rebuild"]);
  EXPECT_EQ("000102030405060708090a0b0c0d0e0f101112131415161718191a1b", result["head"]);
  EXPECT_EQ(json::array({"a0a1", "b0b1", "c0c1", "d0d1"}), result["records"]);
  EXPECT_EQ(2, objects[4]["sink_registrations"]);
  // The rate is notifications per second: 5 in 2 seconds give 2.5.
  EXPECT_EQ(2.5, objects[5]["rate"]);
  // Kinds 0 to 10 each have a place, even those with no notifications, so the index is the kind.
  ASSERT_EQ(11u, objects[5]["per_kind"].size());
  EXPECT_EQ(5, objects[5]["per_kind"][10]);
  // No unanswered queries give an empty array, while statistics that were not obtained give null.
  EXPECT_EQ(json::array(), objects[5]["unanswered"]);
  EXPECT_TRUE(objects[5]["stats"].is_null());
}

// Passes all 256 byte values through both text and key, including zero, quote, backslash and bytes
// that are not valid UTF-8 by themselves.
TEST(MonitorJson, AnyBytesStayValidJsonAndReadBackAsCodePoints) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  NotifyEvent e = KeyValueEvent();
  e.bHasText = true;
  e.text = all;
  e.key = all;
  std::ostringstream out;
  JsonOutput(out).Notify(e);
  const std::string line = out.str();
  // Leaves out the closing newline, the one control character allowed. Where char is signed, bytes
  // from 0x80 are negative and fail the lower bound; where it is unsigned they fail the upper one.
  for (const char c : line.substr(0, line.size() - 1)) {
    ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << static_cast<int>(c);
  }
  // Never the monitor's own \x escape inside a JSON string.
  EXPECT_EQ(std::string::npos, line.find("\\x"));
  EXPECT_NE(std::string::npos, line.find("\\u0000"));
  EXPECT_NE(std::string::npos, line.find("\\u00ff"));
  // Each byte b reads back as the code point U+00bb.
  const json parsed = json::parse(line);
  std::string expected;
  for (int c = 0; c < 256; ++c) {
    if (c < 0x80) {
      expected.push_back(static_cast<char>(c));
    } else {
      // The parser hands strings back as UTF-8, so a code point from U+0080 to U+00FF takes two
      // bytes. For 0xe9, the top two bits give 0xc3 and the low six give 0xa9.
      expected.push_back(static_cast<char>(0xc0 | (c >> 6)));
      expected.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }
  EXPECT_EQ(expected, parsed["text"]);
  EXPECT_EQ(expected, parsed["key"]);
}

// The same summary is written twice, so the flag alone makes the difference. The short form still
// has sink_registrations but leaves out recorded_10.
TEST(MonitorJson, FullStatsOnlyWhenAskedFor) {
  SummaryEvent summary;
  summary.bHaveStats = true;
  summary.stats.Recorded[10] = 4;
  summary.stats.SinkRegistrations = 1;
  std::ostringstream shortOut;
  JsonOutput(shortOut).Summary(summary, false);
  std::ostringstream fullOut;
  JsonOutput(fullOut).Summary(summary, true);
  const json shortStats = json::parse(shortOut.str())["stats"];
  const json fullStats = json::parse(fullOut.str())["stats"];
  EXPECT_EQ(1, shortStats["sink_registrations"]);
  EXPECT_FALSE(shortStats.contains("recorded_10"));
  EXPECT_EQ(4, fullStats["recorded_10"]);
  EXPECT_EQ(1, fullStats["sink_registrations"]);
  // Pins the number of fields in the full form, so adding or removing a counter there must be
  // matched here.
  EXPECT_EQ(26u, fullStats.size());
}

// Uses values of different widths, a four-digit slot, a two-digit kind and a refused pull, since
// those would push later columns out of line.
TEST(MonitorHuman, ColumnsLineUpAcrossEvents) {
  std::ostringstream out;
  HumanOutput output(out);
  output.Begin(StartEvent());
  NotifyEvent wide = KeyValueEvent();
  wide.nSlot = 1023;
  output.Notify(wide);
  NotifyEvent narrow = KeyValueEvent();
  narrow.nKind = 10;  // a two-digit kind, and a refused pull below
  output.Notify(narrow);
  NotifyEvent refused = KeyValueEvent();
  refused.nKind = -1;
  refused.bDecoded = false;
  refused.bHasId = false;
  refused.nValues = 0;
  output.Notify(refused);
  QueryEvent query;
  query.bid = "DEMO";
  query.key = "ALPHA";
  output.Query(query);

  const std::vector<std::string> lines = Lines(out.str());
  // One heading and four rows.
  ASSERT_EQ(5u, lines.size());
  // The headings give the column positions, so the test holds for any column widths as long as the
  // rows follow them.
  const std::size_t nIdColumn = lines[0].find("id ");
  const std::size_t nKeyColumn = lines[0].find("key ");
  ASSERT_NE(std::string::npos, nIdColumn);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // Row 3 is the refused pull, which has a dash for its id. The space at the end makes sure that
    // the value ends there and is not the start of a longer one.
    const std::string id = i == 3 ? "- " : "DEMO ";
    EXPECT_EQ(id, lines[i].substr(nIdColumn, id.size()));
    const std::string key = i == 3 ? "- " : "ALPHA ";
    EXPECT_EQ(key, lines[i].substr(nKeyColumn, key.size()));
  }
  // Shown because this event was posted as kind 1 but pulled as kind 10.
  EXPECT_NE(std::string::npos, lines[2].find("(posted as kind 1)"));
  EXPECT_NE(std::string::npos, lines[3].find("(pull refused)"));
}

TEST(MonitorHuman, ResultShowsHeadAndFirstRecords) {
  std::ostringstream out;
  HumanOutput(out).Result(SixRecords());
  const std::vector<std::string> lines = Lines(out.str());
  // One line for the answer, one for the head, four records and the line for the 2 left over.
  ASSERT_EQ(7u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("cookie=3 rebuild='\\x01' reccount=10 count=6"));
  EXPECT_NE(std::string::npos, lines[1].find("head    00 01 02"));
  EXPECT_NE(std::string::npos, lines[2].find("rec 0   a0 a1"));
  EXPECT_NE(std::string::npos, lines[5].find("rec 3   d0 d1"));
  EXPECT_NE(std::string::npos, lines[6].find("... 2 more"));
}

}  // namespace
