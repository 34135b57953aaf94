/*
 * Sends queries through the client's exports to the simulator and checks the request text, the
 * completion message, the stored result and the log. QZMQuery issues a cookie that ties the steps
 * together: the window gets WM_QZREQNOTIFY with the cookie in lParam, QZMGetInterfaceQuery looks
 * the result up by it, and QZMRelease or QZMCancel ends its use. Messages are seen only while a
 * test pumps the window, so a test pumps before it looks for one. Tests that must control the
 * timing or content of an answer turn the automatic answers off and call PlexomSim_Complete
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client_fixture.h"

namespace {

// The buffer starts zeroed, so the result is an empty string if the simulator writes nothing. Pass
// pCookie to learn also which cookie went out with that request.
std::string LastRequest(unsigned long* pCookie = nullptr) {
  char szText[1024] = {};
  PlexomSim_LastRequest(szText, sizeof(szText), pCookie);
  return szText;
}

class QueryTest : public ClientTest {
 protected:
  // Sends a query and waits for its WM_QZREQNOTIFY; returns the cookie.
  unsigned long QueryAndWait(const MSGParamQuery& q) {
    // QZMQuery works on a local copy, so the caller's const query stays as it was.
    MSGParamQuery copy = q;
    unsigned long cookie = 0;
    EXPECT_EQ(1, QZMQuery(&copy, &cookie));
    // EXPECT is needed here: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(window->PumpUntil([&] { return Completion(cookie) != nullptr; }));
    return cookie;
  }
  // Gives the earliest completion message for the cookie, or null while none has arrived. The
  // pointer leads into the window's own message list, so use it before pumping again or clearing
  // that list.
  const Received* Completion(unsigned long cookie) {
    for (const Received& r : window->Messages()) {
      // Narrowing lParam to unsigned long makes the comparison independent of how a 32-bit cookie
      // was extended to a 64-bit LPARAM.
      if (r.nMessage == WM_QZREQNOTIFY && static_cast<unsigned long>(r.lParam) == cookie) {
        return &r;
      }
    }
    return nullptr;
  }
};

// Cookies count from 1 with every start, skipping those that earlier tests left outstanding.
TEST_F(QueryTest, RequestTextCarriesTheFiveFieldsAndTheCookie) {
  MSGParamQuery q = Query("B01", "K7", 7, 0, 50);
  unsigned long cookie = 0;
  PlexomSim_SetAutoAnswer(0);
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  EXPECT_NE(0u, cookie);
  // Kept aside because the second QZMQuery below overwrites cookie.
  const unsigned long first = cookie;
  unsigned long sentCookie = 0;
  EXPECT_EQ(
      "<Request Cmd='0'><Parameters Count='5'><P0>B01</P0><P1>K7</P1><P2>7</P2><P3>0</P3>"
      "<P4>50</P4></Parameters></Request>",
      LastRequest(&sentCookie));
  EXPECT_EQ(first, sentCookie);
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  EXPECT_GT(cookie, first);
}

TEST_F(QueryTest, FieldsAreReadOnlyWithinTheirBytesAndMarkupIsEscaped) {
  MSGParamQuery q;
  // With no terminator, only the field sizes can stop the reading: 9 bytes for BID and 19
  // characters for Key. Running on into the next field would give longer values.
  std::memset(&q, 'X', sizeof(q));  // no NUL anywhere in BID or Key
  q.TradeDate = -1;
  q.ResetSeed = 2;
  q.RecCount = 3;
  unsigned long cookie = 0;
  PlexomSim_SetAutoAnswer(0);
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  char szParam[64] = {};
  EXPECT_EQ(9, PlexomSim_LastRequestParam(0, szParam, sizeof(szParam)));
  EXPECT_EQ(19, PlexomSim_LastRequestParam(1, szParam, sizeof(szParam)));
  EXPECT_EQ(std::string(19, 'X'), szParam);
  PlexomSim_LastRequestParam(2, szParam, sizeof(szParam));
  EXPECT_STREQ("-1", szParam);

  MSGParamQuery forged = Query("a&b", "</P1><P2>", 1, 1, 1);
  ASSERT_EQ(1, QZMQuery(&forged, &cookie));
  // Unescaped, this key would close P1 and open P2, shifting the parameters after it. Read back
  // below, it has its original 9 characters: 5 in the first tag and 4 in the second.
  EXPECT_NE(std::string::npos, LastRequest().find("<P1>&lt;/P1&gt;&lt;P2&gt;</P1>"));
  EXPECT_EQ(9, PlexomSim_LastRequestParam(1, szParam, sizeof(szParam)));
  EXPECT_STREQ("</P1><P2>", szParam) << "the value comes back whole, as one parameter";
}

// The message's parameters as the header tells a client to read them: wParam, the completion
// value, sign-extended where it is wider than 32 bits, and lParam, the cookie, as it was issued.
TEST_F(QueryTest, ANegativeCompletionValueReadsBackFromWParamAsAnInt) {
  PlexomSim_SetAutoAnswer(0);
  MSGParamQuery q = Query("B", "K", 1, 1, 1);
  unsigned long cookie = 0;
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, -7, nullptr, 0));
  ASSERT_TRUE(window->PumpUntil([&] { return Completion(cookie) != nullptr; }));
  const Received* pDone = Completion(cookie);
  EXPECT_EQ(-7, static_cast<int>(pDone->wParam));
  // With a 64-bit WPARAM, -7 must arrive as 0xFFFFFFFFFFFFFFF9. A zero-extended 0x00000000FFFFFFF9
  // would pass the int check above and fail here.
  EXPECT_EQ(static_cast<WPARAM>(static_cast<LPARAM>(-7)), pDone->wParam);
  EXPECT_EQ(cookie, static_cast<unsigned long>(pDone->lParam));
  QZMRelease(cookie);
}

TEST_F(QueryTest, AnswerArrivesAsAResultThroughTheWindow) {
  const std::size_t nLogBefore = LogLines().size();
  const unsigned long cookie = QueryAndWait(Query("BIDX", "KEYY", 20261222, 1, 3));
  const Received* pDone = Completion(cookie);
  ASSERT_NE(nullptr, pDone);
  EXPECT_EQ(3u, pDone->wParam) << "the simulator's value is its record count";

  const std::string line =
      "QZMGetInterfaceQuery: cookie=" + std::to_string(cookie) + " Rebuild=1 RecCount=3 Count=3";
  // Counted before the two calls below, so the later difference of 2 belongs to them alone.
  const std::size_t nLines = LogCount(64, line);
  IMSGData* pData = nullptr;
  IMSGData* pAgain = nullptr;
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pAgain));
  // Asking twice serves the same stored object, not a second copy.
  EXPECT_EQ(pData, pAgain);
  EXPECT_EQ(3, pData->GetValue());
  EXPECT_EQ('1', pData->GetRebuild());
  EXPECT_EQ(3, pData->GetRecCount());
  EXPECT_EQ(3, pData->GetCount());
  EXPECT_EQ(16, pData->GetRecSize());
  // The head holds fixed-width fields: "BIDX" and five NULs fill the first 9 bytes, and the key
  // starts at offset 9. memcmp is used because a string comparison would stop at the first NUL.
  EXPECT_EQ(0, std::memcmp(pData->GetHead(), "BIDX\0\0\0\0\0KEYY", 13));
  // Three records of 16 bytes need 48 bytes; a buffer one byte short is refused outright instead
  // of being filled in part.
  std::vector<unsigned char> records(48);
  EXPECT_EQ(0, pData->GetRecords(records.data(), 47));
  EXPECT_EQ(1, pData->GetRecords(records.data(), 48));

  EXPECT_EQ(nLines + 2, LogCount(64, line)) << "two calls, two lines";
  EXPECT_GE(LogCount(64, "Req Notify: cookie=" + std::to_string(cookie)), 1u);

  EXPECT_EQ(1, QZMRelease(cookie));
  EXPECT_EQ(1, PlexomSim_CallCount("ReleaseReq"));
  EXPECT_EQ(0, QZMRelease(cookie)) << "no longer outstanding";
  EXPECT_GT(LogLines().size(), nLogBefore);
}

TEST_F(QueryTest, SameQueryGivesTheSameAnswer) {
  const unsigned long a = QueryAndWait(Query("S", "K", 5, 0, 4));
  const unsigned long b = QueryAndWait(Query("S", "K", 5, 0, 4));
  IMSGData* pA = nullptr;
  IMSGData* pB = nullptr;
  ASSERT_EQ(1, QZMGetInterfaceQuery(a, &pA));
  ASSERT_EQ(1, QZMGetInterfaceQuery(b, &pB));
  // Four records of 16 bytes each.
  std::vector<unsigned char> ra(64), rb(64);
  ASSERT_EQ(1, pA->GetRecords(ra.data(), 64));
  ASSERT_EQ(1, pB->GetRecords(rb.data(), 64));
  EXPECT_EQ(ra, rb);
  EXPECT_EQ('0', pA->GetRebuild());
  QZMRelease(a);
  QZMRelease(b);
}

TEST_F(QueryTest, RefusedRequestStillIssuesItsCookieAndCancelReturnsTheVerdict) {
  PlexomSim_SetStatus("ExecReq", -1);
  MSGParamQuery q = Query("B", "K", 1, 1, 1);
  unsigned long cookie = 0;
  // The return value reports the refusal, but the caller still gets a cookie it can pass to
  // QZMCancel.
  EXPECT_EQ(0, QZMQuery(&q, &cookie));
  EXPECT_NE(0u, cookie) << "the cookie is written all the same";
  PlexomSim_SetStatus("CancelReq", -3);
  // A failing CancelReq turns the result into 0, yet the cookie is dropped all the same: the
  // second cancel never reaches the library, so the call count stays at 1.
  EXPECT_EQ(0, QZMCancel(cookie)) << "the library's verdict";
  EXPECT_EQ(1, PlexomSim_CallCount("CancelReq"));
  EXPECT_EQ(0, QZMCancel(cookie)) << "a second cancel finds nothing";
  EXPECT_EQ(1, PlexomSim_CallCount("CancelReq"));
}

TEST_F(QueryTest, NullArgumentsChangeNothing) {
  MSGParamQuery q = Query("B", "K", 1, 1, 1);
  // A value no call here should write, so any change to the cookie shows.
  unsigned long cookie = 99;
  EXPECT_EQ(0, QZMQuery(nullptr, &cookie));
  EXPECT_EQ(0, QZMQuery(&q, nullptr));
  EXPECT_EQ(99u, cookie);
  EXPECT_EQ(0, PlexomSim_CallCount("ExecReq"));
  EXPECT_EQ(0, QZMGetInterfaceQuery(1, nullptr));
}

// Completions scripted by the test: the simulator answers nothing by itself.
class CompletionTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    PlexomSim_SetAutoAnswer(0);
  }
  // Sends a query that stays outstanding until the test completes it.
  void Send(unsigned long* pCookie) {
    MSGParamQuery q = Query("B", "K", 1, 1, 1);
    *pCookie = 0;
    // A failed ASSERT leaves only this helper. That is why the cookie goes out through a pointer
    // and callers wrap Send in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(1, QZMQuery(&q, pCookie));
  }
  // Completes the query with status 0, nValue and no bytes, waits for its message and returns
  // its result (null, with a test failure, when there is none).
  IMSGData* CompleteEmptyAndWait(unsigned long cookie, long nValue) {
    EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, nValue, nullptr, 0));
    EXPECT_TRUE(window->PumpUntil([&] { return Completion(cookie) != nullptr; }));
    IMSGData* pData = nullptr;
    EXPECT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
    return pData;
  }
};

TEST_F(CompletionTest, NonZeroStatusIsIgnoredAndALaterGoodOneIsTaken) {
  unsigned long cookie = 0;
  ASSERT_NO_FATAL_FAILURE(Send(&cookie));
  // The simulator gets 0 back even though the completion is ignored; 1 is kept for cookies that
  // are not outstanding.
  EXPECT_EQ(0, PlexomSim_Complete(cookie, 5, 0, nullptr, 0));
  window->PumpFor(50);
  EXPECT_EQ(nullptr, Completion(cookie)) << "no message";
  EXPECT_EQ(0, QZMRelease(cookie)) << "no result to release";
  // The cookie stayed outstanding: a later good completion is taken.
  IMSGData* pData = CompleteEmptyAndWait(cookie, 9);
  ASSERT_NE(nullptr, pData);
  EXPECT_EQ(9, pData->GetValue());
  EXPECT_EQ(1, QZMRelease(cookie));
}

TEST_F(CompletionTest, LengthZeroIsAResultWithNothingHeld) {
  unsigned long cookie = 0;
  ASSERT_NO_FATAL_FAILURE(Send(&cookie));
  IMSGData* pData = CompleteEmptyAndWait(cookie, 9);
  ASSERT_NE(nullptr, pData);
  EXPECT_EQ(9, pData->GetValue());
  // Send sets ResetSeed to 1, which gives Rebuild '1' in an answered query. Without any bytes the
  // result reads '0'.
  EXPECT_EQ('0', pData->GetRebuild());
  EXPECT_EQ(0, pData->GetCount());
  // No records need no space, so even a null buffer of size 0 succeeds.
  EXPECT_EQ(1, pData->GetRecords(nullptr, 0));
  EXPECT_EQ(1, QZMRelease(cookie));
}

TEST_F(CompletionTest, UnknownAndCancelledCookiesAreIgnoredWithStatusOne) {
  EXPECT_EQ(1, PlexomSim_Complete(777777, 0, 0, nullptr, 0));
  unsigned long cookie = 0;
  ASSERT_NO_FATAL_FAILURE(Send(&cookie));
  ASSERT_EQ(1, QZMCancel(cookie));
  EXPECT_EQ(1, PlexomSim_Complete(cookie, 0, 0, nullptr, 0));
}

TEST_F(CompletionTest, TwoCompletionsForOneCookieGiveTwoMessagesAndTheFirstIsServed) {
  unsigned long cookie = 0;
  ASSERT_NO_FATAL_FAILURE(Send(&cookie));
  const unsigned char block1[41] = {'H', 0};
  EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, 1, block1, sizeof(block1)));
  // The values 1 and 2 differ so that GetValue can tell which completion was kept.
  EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, 2, nullptr, 0));
  // Pumping for a fixed time, not until the second message, lets a surplus third one show up in
  // the count.
  window->PumpFor(50);
  EXPECT_EQ(2u, window->Count(WM_QZREQNOTIFY, static_cast<LPARAM>(cookie)));
  IMSGData* pData = nullptr;
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
  EXPECT_EQ(1, pData->GetValue());
  EXPECT_EQ(1, QZMRelease(cookie));
}

TEST_F(CompletionTest, ReleaseBeforeTheCompletionChangesNothing) {
  unsigned long cookie = 0;
  ASSERT_NO_FATAL_FAILURE(Send(&cookie));
  EXPECT_EQ(0, QZMRelease(cookie));
  EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, 4, nullptr, 0))
      << "the result is stored when it comes";
  IMSGData* pData = nullptr;
  // The window is not pumped first: the result must be available as soon as PlexomSim_Complete
  // returns, whether or not its message has been handled.
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
  EXPECT_EQ(1, QZMRelease(cookie));
}

TEST_F(QueryTest, CancelStopsAPendingAnswer) {
  PlexomSim_SetAnswerDelay(200);
  MSGParamQuery q = Query("B", "K", 1, 1, 1);
  unsigned long cookie = 0;
  ASSERT_EQ(1, QZMQuery(&q, &cookie));
  ASSERT_EQ(1, QZMCancel(cookie));
  // Twice the answer delay, so an answer that survived the cancel would have arrived by now.
  window->PumpFor(400);
  EXPECT_EQ(nullptr, Completion(cookie));
}

TEST_F(QueryTest, ResultsOutliveAStopAndStart) {
  const unsigned long cookie = QueryAndWait(Query("KEEP", "ME", 1, 1, 2));
  QZMFini();
  IMSGData* pData = nullptr;
  // Stored results are served even while no client is running.
  EXPECT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
  EXPECT_EQ(0, QZMRelease(cookie)) << "marked and removed, but no client to tell";
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "again", nullptr));
  MSGParamQuery q = Query("NEW", "ONE", 1, 1, 1);
  unsigned long fresh = 0;
  PlexomSim_SetAutoAnswer(0);
  ASSERT_EQ(1, QZMQuery(&q, &fresh));
  EXPECT_NE(cookie, fresh) << "a cookie that still names a stored result is not issued again";
}

}  // namespace
