// The query calls' rules that a client cannot see from their results alone: the log lines, the
// silent failure paths, the order of the cookie list, the store and the client check, the
// answer that comes while ExecReq still runs, and a completion that comes twice.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "vurer_sim.h"

namespace {

std::string Cookie(unsigned long cookie) { return std::to_string(static_cast<int>(cookie)); }

class QueryRulesTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    PlexomSim_SetAutoAnswer(0);
  }
  // A new outstanding query, not answered.
  unsigned long Send() {
    MSGParamQuery q = Query("B01", "K7", 7, 0, 50);
    unsigned long cookie = 0;
    EXPECT_EQ(1, QZMQuery(&q, &cookie));
    return cookie;
  }
  // A new query with one stored answer (value 3, an empty answer block).
  unsigned long SendAndComplete() {
    const unsigned long cookie = Send();
    EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, 3, nullptr, 0));
    return cookie;
  }
  std::size_t Replies(unsigned long cookie) const {
    return window->Count(WM_QZREQNOTIFY, static_cast<LPARAM>(cookie));
  }
};

// Each successful call writes its one line, exactly as formatted here, at level 64.
TEST_F(QueryRulesTest, EachCallWritesItsExactLogLine) {
  unsigned long cookie = 0;
  IMSGData* pData = nullptr;
  struct Case {
    const char* pszName;
    std::function<int()> call;  // what it does before the call under test writes its own line
    std::function<std::string()> line;
    std::size_t nLinesWritten;  // by the whole case
  };
  const Case cases[] = {
      {"QZMQuery",
       [&] {
         MSGParamQuery q = Query("B01", "K7", 7, -2, 50);
         return QZMQuery(&q, &cookie);
       },
       [&] {
         return "QZMQuery: cookie=" + Cookie(cookie) +
                " BID=B01 Key=K7 TradeDate=7 ResetSeed=-2 RecCount=50";
       },
       1},
      {"QZMGetInterfaceQuery (after the completion's own line)",
       [&] {
         EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, 3, nullptr, 0));
         return QZMGetInterfaceQuery(cookie, &pData);
       },
       [&] {
         return "QZMGetInterfaceQuery: cookie=" + Cookie(cookie) + " Rebuild=0 RecCount=0 Count=0";
       },
       2},
      {"QZMRelease", [&] { return QZMRelease(cookie); },
       [&] { return "QZMRelease: cookie=" + Cookie(cookie); }, 1},
      {"QZMCancel (after its query's line)",
       [&] {
         cookie = Send();
         return QZMCancel(cookie);
       },
       [&] { return "QZMCancel: cookie=" + Cookie(cookie); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::size_t nLinesBefore = LogLines().size();
    ASSERT_EQ(1, c.call());
    const std::string line = c.line();
    const std::vector<LogEntry> entries = LogEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(64, entries.back().nLevel);
    EXPECT_EQ(line, entries.back().message);
    EXPECT_EQ(nLinesBefore + c.nLinesWritten, LogLines().size());
  }
}

// The failure paths leave no trace: no log line, no library call, the caller's outputs alone.
TEST_F(QueryRulesTest, FailuresWriteNoLogLineAndTouchNothing) {
  const unsigned long cookie = Send();
  ASSERT_EQ(1, QZMCancel(cookie));
  IMSGData* const pUntouched = reinterpret_cast<IMSGData*>(static_cast<intptr_t>(0x1234));
  IMSGData* pData = pUntouched;
  struct Case {
    const char* pszName;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"QZMCancel of a cookie no longer outstanding", [&] { return QZMCancel(cookie); }},
      {"QZMCancel of a cookie never issued", [] { return QZMCancel(987654); }},
      {"QZMGetInterfaceQuery without a result",
       [&] { return QZMGetInterfaceQuery(cookie, &pData); }},
      {"QZMRelease without a result", [&] { return QZMRelease(cookie); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::size_t nLinesBefore = LogLines().size();
    PlexomSim_Reset();
    EXPECT_EQ(0, c.call());
    EXPECT_EQ(nLinesBefore, LogLines().size());
    for (const char* pszOp : {"ExecReq", "CancelReq", "ReleaseReq"}) {
      EXPECT_EQ(0, PlexomSim_CallCount(pszOp)) << pszOp;
    }
  }
  EXPECT_EQ(pUntouched, pData);

  QZMFini();
  const std::size_t nLinesBefore = LogLines().size();
  MSGParamQuery q = Query("B", "K", 1, 1, 1);
  unsigned long untouched = 99;
  EXPECT_EQ(0, QZMQuery(&q, &untouched)) << "without a client";
  EXPECT_EQ(99u, untouched);
  EXPECT_EQ(nLinesBefore, LogLines().size());
  EXPECT_EQ(0, PlexomSim_CallCount("ExecReq"));
}

// QZMCancel and QZMRelease take the cookie out (and QZMRelease marks the result) before they
// look for a client, so after a restart neither finds anything left to do.
TEST_F(QueryRulesTest, CancelAndReleaseWithoutAClientStillTakeTheCookieOut) {
  const unsigned long answered = SendAndComplete();
  const unsigned long pending = Send();
  QZMFini();
  EXPECT_EQ(0, QZMRelease(answered));
  EXPECT_EQ(0, QZMCancel(pending));
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "again", nullptr));
  PlexomSim_Reset();
  IMSGData* pData = nullptr;
  EXPECT_EQ(0, QZMGetInterfaceQuery(answered, &pData)) << "the result was released";
  EXPECT_EQ(0, QZMRelease(answered));
  EXPECT_EQ(0, QZMCancel(pending));
  EXPECT_EQ(1, PlexomSim_Complete(pending, 0, 1, nullptr, 0)) << "no longer outstanding";
  EXPECT_EQ(0, PlexomSim_CallCount("ReleaseReq"));
  EXPECT_EQ(0, PlexomSim_CallCount("CancelReq"));
}

// A cancel leaves an answer that had already arrived in the store, unreleased; a release after
// the cancel marks it but tells the library nothing.
TEST_F(QueryRulesTest, CancelLeavesTheStoreAloneAndALaterReleaseOnlyMarks) {
  const unsigned long cookie = SendAndComplete();
  ASSERT_EQ(1, QZMCancel(cookie));
  IMSGData* pData = nullptr;
  EXPECT_EQ(1, QZMGetInterfaceQuery(cookie, &pData)) << "still held after the cancel";
  EXPECT_EQ(3, pData->GetValue());
  EXPECT_EQ(0, QZMRelease(cookie));
  EXPECT_EQ(0, PlexomSim_CallCount("ReleaseReq"));
  EXPECT_EQ(0, QZMGetInterfaceQuery(cookie, &pData)) << "marked released by now";
}

// The simulator answers from inside ExecReq: the cookie is outstanding by then, so the answer is
// stored before QZMQuery returns.
TEST_F(QueryRulesTest, AnswerArrivingWhileExecReqRunsIsAccepted) {
  PlexomSim_SetAnswerInExecReq(1);
  MSGParamQuery q = Query("IN", "EXEC", 1, 1, 4);
  unsigned long cookie = 0;
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  IMSGData* pData = nullptr;
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData)) << "stored before QZMQuery returned";
  EXPECT_EQ(4, pData->GetCount());
  NorlenStats stats;
  std::memset(&stats, 0, sizeof(stats));
  ASSERT_EQ(1, QZMGetStats(&stats, sizeof(stats)));
  EXPECT_EQ(1u, stats.CompletionsAccepted);
  EXPECT_EQ(0u, stats.CompletionsIgnored);
  EXPECT_TRUE(window->PumpUntil([&] { return Replies(cookie) == 1; }));
  EXPECT_EQ(1, QZMRelease(cookie));
}

// One cookie completed twice: each message hands out a result of its own, read and released in
// turn; a released result is never handed out again, since the purge may free it at any time.
TEST_F(QueryRulesTest, DuplicatedCompletionNeverHandsOutAReleasedResult) {
  const unsigned long cookie = Send();
  ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, 1, nullptr, 0));
  ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, 2, nullptr, 0));
  ASSERT_TRUE(window->PumpUntil([&] { return Replies(cookie) == 2; }));
  std::vector<IMSGData*> handedOut;
  std::vector<int> values;
  for (const Received& r : window->Messages()) {
    if (r.nMessage != WM_QZREQNOTIFY || static_cast<unsigned long>(r.lParam) != cookie) continue;
    IMSGData* pData = nullptr;
    ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
    handedOut.push_back(pData);
    values.push_back(pData->GetValue());
    QZMRelease(cookie);
  }
  ASSERT_EQ(2u, handedOut.size());
  EXPECT_NE(handedOut[0], handedOut[1]);
  EXPECT_EQ((std::vector<int>{1, 2}), values);
  EXPECT_EQ(1, PlexomSim_CallCount("ReleaseReq")) << "the library hears of the cookie once";
  IMSGData* pData = nullptr;
  EXPECT_EQ(0, QZMGetInterfaceQuery(cookie, &pData));
}

// Statuses of the calls that report nothing stay unreported: no log line at any level.
TEST_F(ClientTest, NegativeStatusesOfVoidSubscriptionCallsAreNotLogged) {
  struct Case {
    const char* pszOp;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"MsgDisconnect", [] { QZMsgDisconnect("ID"); }},
      {"RemoveMsg", [] { QZRemoveMsg("ID", "KEY"); }},
      {"ClearBuffer", [] { QZMsgClearBuffer("ID", "KEY"); }},
      {"UpdateData", [] { QZMsgUpdateData("ID", "KEY"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszOp);
    PlexomSim_SetStatus(c.pszOp, -5);
    const std::size_t nLinesBefore = LogLines().size();
    c.call();
    EXPECT_EQ(1, PlexomSim_CallCount(c.pszOp));
    EXPECT_EQ(nLinesBefore, LogLines().size());
  }
}

// Each successful start names the log place with category "RK" and the flags true, false; a
// start that fails makes no storage call.
TEST_F(StoppedClientTest, StartCallsStorageWithCategoryRkAndFlagsTrueFalse) {
  const int nCallsBefore = VurerSim_LastStorage(nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "storage", nullptr));
  char szCategory[16] = {};
  int nFlag1 = -1;
  int nFlag2 = -1;
  EXPECT_EQ(nCallsBefore + 1,
            VurerSim_LastStorage(szCategory, sizeof(szCategory), &nFlag1, &nFlag2));
  EXPECT_STREQ("RK", szCategory);
  EXPECT_EQ(1, nFlag1);
  EXPECT_EQ(0, nFlag2);
  QZMFini();
  PlexomSim_SetStatus("Load", -1);
  ASSERT_EQ(0, QZMInit(window->Handle(), 0, "storage", nullptr));
  EXPECT_EQ(nCallsBefore + 1, VurerSim_LastStorage(nullptr, 0, nullptr, nullptr));
}

}  // namespace
