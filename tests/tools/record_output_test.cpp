// --record: each notification, text and answer as the sink call that produced it, and what
// cannot be rebuilt marked as lost.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "record_output.h"

namespace {

using nlohmann::json;

// Builds an event as it looks after a successful decode, with posted and pulled kind equal. Kind 0
// carries no id, as its layout has none. The values must fit into the event's array, as the copy
// does not check.
NotifyEvent Decoded(int nKind, std::vector<int32_t> values, bool bHasText,
                    const std::string& text) {
  NotifyEvent e;
  e.nKind = e.nPostedKind = nKind;
  e.bDecoded = true;
  e.bHasId = nKind != 0;
  e.id = nKind != 0 ? "DEMO" : "";
  e.key = "ALPHA";
  e.nValues = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) e.values[i] = values[i];
  e.bHasText = bHasText;
  e.text = text;
  return e;
}

// The tests write to one file and read it back. TearDown also runs after a failed assertion, so no
// test starts from another's leftovers.
class MonitorRecord : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(kPath); }
  // Every line after the header.
  std::vector<json> Lines() {
    // Call this only after the RecordOutput is destroyed, since until then lines may still sit in
    // its buffer. That is why the tests write inside a block of their own.
    std::ifstream in(kPath);
    std::vector<json> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(json::parse(text));
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ("header", lines.front()["type"]);
    EXPECT_EQ("norlen-record", lines.front()["format"]);
    EXPECT_EQ(kRecordVersion, lines.front()["version"]);
    lines.erase(lines.begin());
    return lines;
  }
  static constexpr const char* kPath = "record_output_test.jsonl";
};

// The slot in each line belongs to the sink call, not to the event: kind 5 gives 7, kind 9 gives
// 10, and the text call gives 9.
TEST_F(MonitorRecord, EveryKindBecomesItsOperationWithTheArgumentsInOrder) {
  {
    RecordOutput record(kPath);
    record.Begin(StartEvent());
    // For kind 0 the text comes first in the call, before the key and the values, although the
    // event holds it as a text and not as an id.
    record.Notify(Decoded(0, {-7, 8}, true, "DEMO"));
    record.Notify(Decoded(1, {2325}, false, ""));
    record.Notify(Decoded(2, {91}, false, ""));
    record.Notify(Decoded(3, {5, 6}, false, ""));
    record.Notify(Decoded(4, {44}, false, ""));
    // The explicit length keeps the zero inside the text; built from the bare literal, the string
    // would end after TR.
    record.Notify(Decoded(5, {}, true, std::string("TR\0DE", 5)));
    record.Notify(Decoded(8, {}, true, "QUOTE"));
    // The text goes before the value in this call, so the arguments are LAST and then 38778.
    record.Notify(Decoded(9, {38778}, true, "LAST"));
    TextEvent text;
    // The length of 3 counts the zero at the end, and the zero is recorded too. As UTF-8 the text
    // takes four bytes, because 0xe9 becomes two.
    const unsigned char whole[] = {'N', 0xe9, 0};
    text.nLength = 3;
    text.bTaken = true;
    text.pWhole = whole;
    record.Text(text);
    // Adds no line to the record: the nine lines expected below are the eight notifications and
    // the text.
    record.Summary(SummaryEvent(), false);
  }
  const std::vector<json> lines = Lines();
  const json expected[] = {
      {{"op", "OnNotify0"}, {"slot", 0}, {"args", {"DEMO", "ALPHA", -7, 8}}},
      {{"op", "OnNotify1"}, {"slot", 1}, {"args", {"DEMO", "ALPHA", 2325}}},
      {{"op", "OnNotify2"}, {"slot", 2}, {"args", {"DEMO", "ALPHA", 91}}},
      {{"op", "OnNotify3"}, {"slot", 3}, {"args", {"DEMO", "ALPHA", 5, 6}}},
      {{"op", "OnNotify4"}, {"slot", 4}, {"args", {"DEMO", "ALPHA", 44}}},
      {{"op", "OnNotify5"}, {"slot", 7}, {"args", {"DEMO", "ALPHA", std::string("TR\0DE", 5)}}},
      {{"op", "OnNotify8"}, {"slot", 8}, {"args", {"DEMO", "ALPHA", "QUOTE"}}},
      {{"op", "OnNotify9"}, {"slot", 10}, {"args", {"DEMO", "ALPHA", "LAST", 38778}}},
      // The text's first argument never reaches a client; byte 0xe9 reads back as U+00E9.
      {{"op", "OnTextNotify"}, {"slot", 9}, {"args", {nullptr, 3, std::string("N\xc3\xa9\0", 4)}}},
  };
  // Must stop the test on a mismatch, because the loop uses the number of lines to index expected.
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    EXPECT_EQ("call", lines[i]["type"]);
    EXPECT_EQ(expected[i]["op"], lines[i]["op"]);
    EXPECT_EQ(expected[i]["slot"], lines[i]["slot"]);
    EXPECT_EQ(expected[i]["args"], lines[i]["args"]);
  }
}

// The fields of a parsed answer are put back together into the bytes the sink call received,
// written as hex.
TEST_F(MonitorRecord, AnAnswerIsRebuiltAsTheBlockItWasParsedFrom) {
  ResultEvent result;
  result.nCookie = 7;
  result.nValue = 2;
  result.bFound = true;
  // Gives every head byte its own value, 0xa0 to 0xbb, so a shifted or swapped byte would show.
  for (int i = 0; i < 28; ++i) result.head[i] = static_cast<unsigned char>(0xa0 + i);
  result.chRebuild = '1';
  // A negative count shows that the number is stored as it is and does not decide how many records
  // are written; that is nCount times nRecSize, here 2 * 3 = 6 bytes.
  result.nRecCount = -5;
  result.nCount = 2;
  result.nRecSize = 3;
  result.bRecordsRead = true;
  const unsigned char records[] = {1, 2, 3, 4, 5, 6};
  result.pAllRecords = records;
  {
    RecordOutput record(kPath);
    record.Begin(StartEvent());
    record.Result(result);
  }
  const std::vector<json> lines = Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("OnReqNotify", lines[0]["op"]);
  const std::string head = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babb";
  // Rebuild, record size 3, RecCount -5, count 2 (little-endian), then the records.
  const std::string block = head + "31" + "03000000" + "fbffffff" + "02000000" + "010203040506";
  // The last argument is the block's length in bytes: 28 for the head, 1 for the rebuild
  // character, 12 for the three numbers and 6 for the records make 47. Before the block come 0,
  // the cookie 7 and the value 2.
  EXPECT_EQ(json({0, 7, 2, block, 47}), lines[0]["args"]);
}

// Each of the four events lacks something a call would need. They must still leave a line, so that
// a reader of the record can see the gap.
TEST_F(MonitorRecord, WhatCannotBeRebuiltIsListedAsLost) {
  {
    RecordOutput record(kPath);
    record.Begin(StartEvent());
    NotifyEvent overwritten = Decoded(3, {1, 2}, false, "");
    overwritten.nPostedKind = 1;  // the slot held a newer record of another kind
    overwritten.nSlot = 12;
    record.Notify(overwritten);
    // Left undecoded, so only the posted kind is known and there are no arguments to write.
    NotifyEvent refused;
    refused.nPostedKind = 4;
    record.Notify(refused);
    // Has a length, but the text itself was never fetched.
    TextEvent notTaken;
    notTaken.nLength = 10;
    record.Text(notTaken);
    // The cookie is known, but no stored result was found for it.
    ResultEvent notFound;
    notFound.nCookie = 9;
    record.Result(notFound);
  }
  const std::vector<json> lines = Lines();
  ASSERT_EQ(4u, lines.size());
  const char* const what[] = {"notify", "notify", "text", "result"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ("lost", lines[i]["type"]);
    EXPECT_EQ(what[i], lines[i]["what"]);
  }
  // The lost line names the kind that was posted, 1, and not the 3 that was pulled. Here the slot
  // is the event's own.
  EXPECT_EQ(1, lines[0]["posted_kind"]);
  EXPECT_EQ(12, lines[0]["slot"]);
}

// The folder must not exist in the working directory. The constructor itself has to throw, and the
// path in the message tells the user which file was meant.
TEST(MonitorRecordFile, AFileThatCannotBeMadeIsRefusedByName) {
  try {
    RecordOutput record("no-such-folder/record.jsonl");
    FAIL() << "opened a file in a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("no-such-folder/record.jsonl"));
  }
}

}  // namespace
