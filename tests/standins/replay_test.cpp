// Reading a monitor's record for the replay: what is taken, what is skipped with a report, and
// when the whole file is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay.h"

namespace {

const std::string kHeader =
    "{\"type\":\"header\",\"t\":0,\"format\":\"norlen-record\",\"version\":1}\n";

std::string Text(const CString& text) {
  // Uses the stored length, since replayed texts may hold zero bytes.
  return std::string(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));
}

TEST(ReplayTest, CallsQueriesAndAnswersAreTakenInFileOrder) {
  // The times are out of order on purpose: the call at 0.4 follows a line at 0.6. That "lost" line
  // gives neither a step nor a report, but its time still counts.
  const std::string file =
      kHeader +
      "{\"type\":\"query\",\"t\":0.001,\"cookie\":4,\"accepted\":true,\"bid\":\"B\",\"key\":\"K\","
      "\"trade_date\":1,\"reset_seed\":2,\"rec_count\":3}\n"
      "{\"type\":\"call\",\"t\":0.5,\"op\":\"OnNotify9\",\"args\":[\"ID\",\"K\\u0000\\u00e9\","
      "\"LAST\",-7]}\n"
      "{\"type\":\"lost\",\"t\":0.6,\"what\":\"notify\",\"posted_kind\":1,\"slot\":3}\n"
      "{\"type\":\"call\",\"t\":0.4,\"op\":\"OnTextNotify\",\"args\":[null,4,\"NEWS\"]}\n"
      "{\"type\":\"call\",\"t\":0.7,\"op\":\"OnReqNotify\",\"args\":[0,4,1,\"00ff\",2]}\n";
  plexom::ReplayScript script;
  std::vector<std::string> reports;
  ASSERT_TRUE(plexom::ParseReplay("f", file, &script, &reports));
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(1u, script.queries.size());
  EXPECT_EQ(4u, script.queries[0].dwRecordedCookie);
  EXPECT_EQ("B", script.queries[0].query.bid);
  EXPECT_EQ(3, script.queries[0].query.nRecCount);
  ASSERT_EQ(3u, script.steps.size());
  const plexom::ReplayStep& short_text = script.steps[0];
  // The digit in an operation's name is not its slot: OnNotify9 goes to slot 10, and OnTextNotify
  // to slot 9.
  EXPECT_EQ(10, short_text.nSlot);
  EXPECT_EQ("ID", Text(short_text.texts[0]));
  EXPECT_EQ(std::string("K\0\xe9", 3), Text(short_text.texts[1]));  // code points are bytes
  EXPECT_EQ("LAST", Text(short_text.texts[2]));
  EXPECT_EQ(-7, short_text.ints[0]);
  const plexom::ReplayStep& text = script.steps[1];
  EXPECT_EQ(9, text.nSlot);
  // The recorded arguments start with null and 4 where the slot has its first two texts. They are
  // kept as numbers, so ints[1] is 4 and the remaining text "NEWS" moves to texts[0].
  EXPECT_TRUE(text.bNumberTexts);
  EXPECT_EQ(4, text.ints[1]);
  EXPECT_EQ("NEWS", Text(text.texts[0]));
  EXPECT_DOUBLE_EQ(0.6, text.dSeconds);  // never before the line it follows
  const plexom::ReplayStep& answer = script.steps[2];
  EXPECT_EQ(6, answer.nSlot);
  // The same recorded cookie as in the query above, which is what ties a recorded answer to its
  // query.
  EXPECT_EQ(4u, answer.dwRecordedCookie);
  // Two hex digits make one byte, so "00ff" is two bytes, in agreement with the last argument.
  EXPECT_EQ((std::vector<unsigned char>{0x00, 0xff}), answer.block);
}

// A JSON array of n ones.
std::string ManyValues(int n) {
  // The first value is written before the loop, so n must be at least 1.
  std::string text = "[1";
  for (int i = 1; i < n; ++i) text += ",1";
  return text + "]";
}

TEST(ReplayTest, LinesThatCannotBeReplayedAreSkippedWithTheirNumber) {
  // Several numbers would look harmless if cut to 32 bits: 4294967299 would become 3 and
  // 18446744073709551615 would become -1. The two OnReqNotify rows hold a digit that is not hex
  // and a length of 2 for a single byte. 65 values is one more than the limit.
  const struct {
    std::string line;
    const char* pszReason;
  } cases[] = {
      {"not json", "line 2: not a JSON object"},
      {"{\"type\":\"call\",\"op\":\"OnNotify1\",\"args\":[\"A\",\"B\",1]}", "no time"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify7\",\"args\":[]}", "unknown operation"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify1\",\"args\":[\"A\",\"B\"]}",
       "OnNotify1 needs 3 arguments"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify1\",\"args\":[\"A\",\"B\",4294967296]}",
       "argument 3 is not a 32-bit integer"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify8\",\"args\":[\"A\",\"B\",\"\\u0100\"]}",
       "argument 3 is not a text of bytes"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnReqNotify\",\"args\":[0,1,1,\"0g\",1]}",
       "OnReqNotify needs"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnReqNotify\",\"args\":[0,1,1,\"00\",2]}",
       "OnReqNotify needs"},
      {"{\"type\":\"surprise\",\"t\":1}", "unknown type 'surprise'"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify1\",\"args\":[\"A\",\"B\","
       "18446744073709551615]}",
       "argument 3 is not a 32-bit integer"},
      {"{\"type\":\"query\",\"t\":1,\"cookie\":1,\"bid\":\"B\",\"key\":\"K\",\"trade_date\":1,"
       "\"reset_seed\":2,\"rec_count\":4294967299}",
       "\"rec_count\" as a 32-bit integer"},
      {"{\"type\":\"call\",\"t\":1e28,\"op\":\"OnNotify1\",\"args\":[\"A\",\"B\",1]}",
       "time \"t\" beyond 10000000 seconds"},
      {"{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify5\",\"args\":[\"A\",\"B\",\"" +
           std::string(plexom::kMaxReplayLineBytes, 'x') + "\"]}",
       "longer than 8388608 bytes"},
      {ManyValues(65), "more than 64 values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    plexom::ReplayScript script;
    std::vector<std::string> reports;
    ASSERT_TRUE(plexom::ParseReplay("f.jsonl", kHeader + c.line + "\n", &script, &reports));
    EXPECT_TRUE(script.steps.empty());
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(0u, reports[0].find("plexom: PLEXOM_SIM_REPLAY='f.jsonl' line 2: "));
    EXPECT_NE(std::string::npos, reports[0].find(c.pszReason)) << reports[0];
  }
}

TEST(ReplayTest, AFileWithoutOurHeaderIsRefused) {
  // An empty file, a call in place of the header, an unsupported version, and a first line of
  // another type that happens to carry the right version.
  const std::string files[] = {
      "",
      "{\"type\":\"call\",\"t\":1,\"op\":\"OnKeepAlive\",\"args\":[]}\n",
      "{\"type\":\"header\",\"t\":0,\"format\":\"norlen-record\",\"version\":2}\n",
      "{\"type\":\"start\",\"t\":0,\"version\":1}\n",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    plexom::ReplayScript script;
    std::vector<std::string> reports;
    EXPECT_FALSE(plexom::ParseReplay("f", file, &script, &reports));
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].find("using the generated feed"));
  }
  plexom::ReplayScript script;
  std::vector<std::string> reports;
  // A file that cannot be opened ends the same way as one with a wrong header: false, and one
  // report.
  EXPECT_FALSE(plexom::LoadReplay("no-such-file.jsonl", &script, &reports));
  EXPECT_EQ(std::vector<std::string>{"plexom: PLEXOM_SIM_REPLAY='no-such-file.jsonl' cannot be "
                                     "opened; using the generated feed"},
            reports);
}

// What a hostile file costs is bounded: an endless first line (/dev/zero) is refused at once,
// and a file that would keep more than the limit is refused at the line that passes it.
TEST(ReplayTest, WhatAFileCanCostIsBounded) {
  {
    // One byte over the limit and no line end anywhere, so the reader has to give up because of
    // the length alone.
    std::istringstream zeros(std::string(plexom::kMaxReplayLineBytes + 1, '\0'));
    plexom::ReplayScript script;
    std::vector<std::string> reports;
    EXPECT_FALSE(plexom::ReadReplay("/dev/zero", zeros, &script, &reports));
    EXPECT_EQ(std::vector<std::string>{"plexom: PLEXOM_SIM_REPLAY='/dev/zero' line 1 is longer "
                                       "than 8388608 bytes, not a header of norlen-record "
                                       "version 1; using the generated feed"},
              reports);
  }
  std::string file = kHeader;
  for (int i = 0; i < 100; ++i) {
    file += "{\"type\":\"call\",\"t\":1,\"op\":\"OnNotify5\",\"args\":[\"A\",\"B\",\"" +
            std::string(100, 'x') + "\"]}\n";
  }
  std::istringstream in(file);
  plexom::ReplayScript script;
  std::vector<std::string> reports;
  const std::size_t nLimit = 10 * (sizeof(plexom::ReplayStep) + 102);
  EXPECT_FALSE(plexom::ReadReplay("f", in, &script, &reports, nLimit));
  // The ten steps that did fit are dropped as well; a refused file leaves no partial script.
  EXPECT_TRUE(script.steps.empty());
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ("plexom: PLEXOM_SIM_REPLAY='f' line 12 goes past the " + std::to_string(nLimit) +
                " bytes a replay keeps; using the generated feed",
            reports[0]);
}

TEST(ReplayTest, ManyBadLinesEndInOneCount) {
  std::string file = kHeader;
  for (int i = 0; i < 25; ++i) file += "x\n";
  plexom::ReplayScript script;
  std::vector<std::string> reports;
  ASSERT_TRUE(plexom::ParseReplay("f", file, &script, &reports));
  // The first ten bad lines get a report each and the other 15 share one closing line, which makes
  // 11. The file itself is still accepted.
  ASSERT_EQ(11u, reports.size());
  EXPECT_EQ("plexom: PLEXOM_SIM_REPLAY='f': 15 more lines skipped", reports.back());
}

}  // namespace
