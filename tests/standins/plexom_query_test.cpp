// ExecReq: the request text as read back, and the automatic answer block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "support/wait_until.h"

namespace {

// Puts each value in as it stands, so a caller that wants a reserved character must pass it
// already escaped. The count follows the list: two values give a Count of 2 and elements P0 and
// P1.
std::string Request(const std::vector<std::string>& params, const std::string& cmd = "0") {
  std::string text =
      "<Request Cmd='" + cmd + "'><Parameters Count='" + std::to_string(params.size()) + "'>";
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string n = std::to_string(i);
    text += "<P" + n + ">" + params[i] + "</P" + n + ">";
  }
  return text + "</Parameters></Request>";
}

std::string Param(int nIndex) {
  char szValue[256] = {};
  const int nLength = PlexomSim_LastRequestParam(nIndex, szValue, sizeof(szValue));
  // A negative length means there is no such parameter. It becomes a marker text, so that a
  // missing parameter and an empty one, whose length is 0, stay distinct.
  return nLength < 0 ? "<none>" : std::string(szValue, static_cast<std::size_t>(nLength));
}

int32_t Int32At(const std::vector<unsigned char>& block, std::size_t nOffset) {
  int32_t n = 0;
  // Copying bytes avoids a misaligned read, since the block's integers start at odd offsets such
  // as 29 and 33. The caller must make sure that four bytes remain from nOffset on.
  std::memcpy(&n, block.data() + nOffset, sizeof(n));
  return n;
}

// Answers reach the sink as slot 6 calls some time after ExecReq has returned, so the helpers pair
// them with their query by cookie. Queries within one test need different cookies for that to
// work.
class QueryTest : public SimTest {
 protected:
  // The answers that arrived for cookie.
  std::vector<SinkCallRecord> Answers(unsigned long cookie) {
    std::vector<SinkCallRecord> answers;
    for (const SinkCallRecord& call : sink.Calls()) {
      // The slot is tested first because other slots may carry fewer integers, slot 5 none at all,
      // and ints[1] must exist before it is read.
      if (call.nSlot == 6 && static_cast<unsigned long>(call.ints[1]) == cookie) {
        answers.push_back(call);
      }
    }
    return answers;
  }
  // Sends the query and waits for its one answer.
  SinkCallRecord Ask(const std::string& text, unsigned long cookie) {
    // The 0 only says that the request was accepted; the answer has to be waited for separately.
    EXPECT_EQ(0, app->ExecReq(text.c_str(), cookie));
    EXPECT_TRUE(sink.WaitFor([&](const std::vector<SinkCallRecord>& calls) {
      for (const SinkCallRecord& call : calls) {
        if (call.nSlot == 6 && static_cast<unsigned long>(call.ints[1]) == cookie) return true;
      }
      return false;
    }));
    const std::vector<SinkCallRecord> answers = Answers(cookie);
    // A failed expectation does not leave this helper, so after a timeout the list can be empty.
    // An empty record goes back then, and the caller's own size or slot check stops the test.
    return answers.empty() ? SinkCallRecord{} : answers.front();
  }
};

TEST_F(QueryTest, RequestTextIsReadBackWithItsValuesDecoded) {
  struct Case {
    const char* name;
    std::string text;
    int nCommand;  // -1 with no params: the text does not parse
    std::vector<std::string> params;
  };
  // Eleven parameters reach the two-digit name P10. In the "decoded once" row the escaped
  // ampersand turns into a plain one, and the "lt;" behind it is not decoded a second time.
  const Case cases[] = {
      {"the five query fields",
       Request({"B01", "K7", "7", "0", "50"}),
       0,
       {"B01", "K7", "7", "0", "50"}},
      {"the five escapes", Request({"a&amp;b&lt;c&gt;d&apos;e&quot;f"}), 0, {"a&b<c>d'e\"f"}},
      {"decoded once, other ampersands kept", Request({"&amp;lt; & &x;"}), 0, {"&lt; & &x;"}},
      {"empty values and no parameters", Request({"", ""}), 0, {"", ""}},
      {"a negative command, double quotes",
       "<Request Cmd=\"-3\"><Parameters Count=\"0\"></Parameters></Request>",
       -3,
       {}},
      {"eleven parameters",
       Request({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}),
       0,
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}},
      {"count larger than the elements",
       "<Request Cmd='0'><Parameters Count='2'><P0>a</P0></Parameters></Request>",
       -1,
       {}},
      {"elements out of order",
       "<Request Cmd='0'><Parameters Count='2'><P1>a</P1><P0>b</P0></Parameters></Request>",
       -1,
       {}},
      {"something after the end", Request({"a"}) + "\n", -1, {}},
      {"no end", "<Request Cmd='0'><Parameters Count='0'></Parameters>", -1, {}},
      {"a command that is no number", Request({"a"}, "x"), -1, {}},
      {"empty", "", -1, {}},
  };
  // Only the recorded request matters here, so no answers are wanted in the sink.
  PlexomSim_SetAutoAnswer(0);
  unsigned long cookie = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++cookie;
    // ExecReq accepts even texts that do not parse. The parse result shows only in the command and
    // the parameters read back below.
    EXPECT_EQ(0, app->ExecReq(CString(c.text.data(), static_cast<int>(c.text.size())), cookie));
    char szText[1024] = {};
    unsigned long sentCookie = 0;
    EXPECT_EQ(static_cast<int>(c.text.size()),
              PlexomSim_LastRequest(szText, sizeof(szText), &sentCookie));
    EXPECT_EQ(c.text, szText);
    EXPECT_EQ(cookie, sentCookie);
    // The -3 row shows that a negative command is legal, so -1 signals a failed parse only
    // together with the missing parameters.
    EXPECT_EQ(c.nCommand, PlexomSim_LastRequestCommand());
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(c.params[i], Param(static_cast<int>(i))) << "parameter " << i;
    }
    // The index just past the last value must be absent. For a text that does not parse this is
    // index 0, which shows that nothing from the previous request is left.
    EXPECT_EQ("<none>", Param(static_cast<int>(c.params.size())));
    EXPECT_EQ("<none>", Param(-1));
  }
  EXPECT_EQ(static_cast<long>(sizeof(cases) / sizeof(cases[0])), PlexomSim_CallCount("ExecReq"));
}

TEST_F(QueryTest, AnswerBlockCarriesTheQueryAndItsRecords) {
  // The five values are, in order, the two names, the trade date, the reset seed and the number of
  // records wanted.
  const SinkCallRecord answer = Ask(Request({"BIDX", "KEYY", "20261222", "1", "3"}), 77);
  ASSERT_EQ(6, answer.nSlot);
  EXPECT_EQ(0, answer.ints[0]) << "status";
  EXPECT_EQ(77, answer.ints[1]) << "cookie";
  EXPECT_EQ(3, answer.ints[2]) << "value: the number of records";
  const std::vector<unsigned char>& block = answer.data;
  // The head takes 41 bytes: 28 for the two names, one character, and three 4-byte integers at 29,
  // 33 and 37. Three records of 16 bytes bring the block to 89.
  ASSERT_EQ(41u + 3 * 16, block.size());
  EXPECT_EQ(static_cast<long>(block.size()), answer.ints[3]);
  // The first name fills 9 bytes and the second 19, both padded with zeros. memcmp is needed
  // because a string comparison would stop at the first padding byte.
  EXPECT_EQ(0, std::memcmp(block.data(), "BIDX\0\0\0\0\0KEYY\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 28));
  EXPECT_EQ('1', block[28]);
  EXPECT_EQ(16, Int32At(block, 29));
  EXPECT_EQ(3, Int32At(block, 33));
  EXPECT_EQ(3, Int32At(block, 37));
  for (int i = 0; i < 3; ++i) {
    // Records start at 41, 57 and 73; the index comes first and the date four bytes later.
    EXPECT_EQ(i, Int32At(block, 41 + 16 * i)) << "records carry their index";
    EXPECT_EQ(20261222, Int32At(block, 41 + 16 * i + 4)) << "and the trade date";
  }

  const SinkCallRecord again = Ask(Request({"BIDX", "KEYY", "20261222", "1", "3"}), 78);
  EXPECT_EQ(block, again.data) << "the same query gives the same answer";
  const SinkCallRecord otherSeed = Ask(Request({"BIDX", "KEYY", "20261222", "2", "3"}), 79);
  ASSERT_EQ(block.size(), otherSeed.data.size());
  // Offset 49 is 41 plus 8, just past the index and date of the first record. Those two fields
  // would match for any seed, so the comparison starts behind them.
  EXPECT_NE(0, std::memcmp(block.data() + 49, otherSeed.data.data() + 49, 8))
      << "values depend on the reset seed";
}

TEST_F(QueryTest, AnswerShapeFollowsRecCountSeedAndFieldWidths) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::size_t nRecords;
    char chRebuild;
    std::string head;  // 28 bytes
  };
  const std::string zeros(28, '\0');
  // A reset seed of 0 gives the character '0' at offset 28, other seeds here give '1'. The last
  // row fills both names to 9 and 19 bytes, which leaves no room for a terminator.
  const Case cases[] = {
      {"no records asked",
       {"B", "K", "1", "0", "0"},
       0,
       '0',
       std::string("B\0\0\0\0\0\0\0\0K", 10) + std::string(18, '\0')},
      {"a negative count",
       {"B", "K", "1", "5", "-5"},
       0,
       '1',
       std::string("B\0\0\0\0\0\0\0\0K", 10) + std::string(18, '\0')},
      {"at most a thousand",
       {"B", "K", "1", "5", "5000"},
       1000,
       '1',
       std::string("B\0\0\0\0\0\0\0\0K", 10) + std::string(18, '\0')},
      {"long names are cut",
       {"123456789AB", "KKKKKKKKKKKKKKKKKKKKKK", "1", "1", "1"},
       1,
       '1',
       "123456789" + std::string(19, 'K')},
  };
  unsigned long cookie = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SinkCallRecord answer = Ask(Request(c.params), ++cookie);
    ASSERT_EQ(41 + 16 * c.nRecords, answer.data.size());
    EXPECT_EQ(static_cast<long>(c.nRecords), answer.ints[2]);
    EXPECT_EQ(c.head, std::string(answer.data.begin(), answer.data.begin() + 28));
    EXPECT_EQ(c.chRebuild, static_cast<char>(answer.data[28]));
    // The two counts differ on purpose: asking for 5000 stores 5000 at offset 33 and 1000 at 37,
    // and asking for -5 stores -5 and 0.
    EXPECT_EQ(std::stol(c.params[4]), Int32At(answer.data, 33)) << "RecCount as asked";
    EXPECT_EQ(static_cast<int32_t>(c.nRecords), Int32At(answer.data, 37));
  }
}

TEST_F(QueryTest, NoAnswerWhenCancelledRefusedOffOrNotUnderstood) {
  // The long delay leaves time for CancelReq to arrive before the answer is due.
  PlexomSim_SetAnswerDelay(200);
  ASSERT_EQ(0, app->ExecReq(Request({"B", "K", "1", "1", "1"}).c_str(), 1));
  EXPECT_EQ(0, app->CancelReq(1));
  EXPECT_EQ(0, app->CancelReq(424242)) << "nothing pending is no failure";
  // Back to a short delay, so that a wrongly sent answer to one of the next requests would arrive
  // well within the pause below.
  PlexomSim_SetAnswerDelay(10);

  PlexomSim_SetStatus("ExecReq", -1);
  EXPECT_EQ(-1, app->ExecReq(Request({"B", "K", "1", "1", "1"}).c_str(), 2));
  EXPECT_EQ(2u, [] {
    unsigned long cookie = 0;
    PlexomSim_LastRequest(nullptr, 0, &cookie);
    return cookie;
  }()) << "a refused request is still recorded";
  PlexomSim_SetStatus("ExecReq", 0);

  EXPECT_EQ(0, app->ExecReq("<Request Cmd='0'>", 3));
  EXPECT_EQ(0, app->ExecReq(Request({"B", "K", "1", "1", "1"}, "4").c_str(), 4))
      << "only command 0 is a query";
  EXPECT_EQ(0, app->ExecReq(Request({"B", "K", "day", "1", "1"}).c_str(), 5));
  // Switched off last, so that cookies 3 to 5 stay unanswered because of their text and not
  // because of this setting.
  PlexomSim_SetAutoAnswer(0);
  EXPECT_EQ(0, app->ExecReq(Request({"B", "K", "1", "1", "1"}).c_str(), 6));

  // One pause serves all six requests. It is twice the 200 ms delay of the cancelled one, which
  // would have been answered by now.
  Pause(400);
  EXPECT_EQ(0u, sink.CountOf(6));

  PlexomSim_SetStatus("CancelReq", -3);
  EXPECT_EQ(-3, app->CancelReq(6));
  PlexomSim_SetStatus("ReleaseReq", 4);
  EXPECT_EQ(4, app->ReleaseReq(6));
  EXPECT_EQ(1, PlexomSim_CallCount("ReleaseReq"));
  EXPECT_EQ(3, PlexomSim_CallCount("CancelReq"));
}

TEST_F(QueryTest, ResetDropsPendingAnswersAndRestoresTheDefaults) {
  PlexomSim_SetAutoAnswer(0);
  PlexomSim_SetAnswerDelay(200);
  PlexomSim_Reset();
  // Auto-answer is on again with the short delay.
  Ask(Request({"B", "K", "1", "1", "1"}), 9);

  // The Reset above also restored the delay, so it has to be lengthened again to keep the next
  // answer pending when the second Reset comes.
  PlexomSim_SetAnswerDelay(200);
  ASSERT_EQ(0, app->ExecReq(Request({"B", "K", "1", "1", "1"}).c_str(), 10));
  PlexomSim_Reset();
  Pause(400);
  // Filtered by cookie, since the sink has already recorded the answer to request 9.
  EXPECT_TRUE(Answers(10).empty());
}

}  // namespace
