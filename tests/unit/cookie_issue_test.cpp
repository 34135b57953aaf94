#include <gtest/gtest.h>

#include "core/msg_client.h"
#include "sink_fixture.h"

namespace {

// A client of the test's own query side: no cookie is outstanding and no result stored unless
// the test puts it there.
class CookieIssueTest : public ::testing::Test {
 protected:
  void SetCounter(uint32_t dwValue) {
    CSingleLock lock(&client.m_csCookie);
    client.m_dwCookie = dwValue;
  }
  QuerySide queries;
  CTextIds textIds;
  CMsgClient client{&queries.cookies, &queries.store, &textIds};
};

TEST_F(CookieIssueTest, CookiesCountFromOneAndWrapPastTheLargest) {
  EXPECT_EQ(1ul, client.NewCookie());
  EXPECT_EQ(2ul, client.NewCookie());
  SetCounter(0xFFFFFFFEu);
  EXPECT_EQ(0xFFFFFFFFul, client.NewCookie());
  EXPECT_EQ(1ul, client.NewCookie()) << "0 is never issued";
}

TEST_F(CookieIssueTest, CookiesStillOutstandingAreSkipped) {
  queries.cookies.Add(1);
  queries.cookies.Add(2);
  EXPECT_EQ(3ul, client.NewCookie());
  SetCounter(0xFFFFFFFEu);
  queries.cookies.Add(0xFFFFFFFFul);
  EXPECT_EQ(3ul, client.NewCookie()) << "skips 4294967295, wraps, skips 1 and 2";
}

TEST_F(CookieIssueTest, CookiesThatStillNameAStoredResultAreSkipped) {
  ASSERT_NE(nullptr, queries.store.CreateResult(1, 0));
  queries.cookies.Add(2);
  EXPECT_EQ(3ul, client.NewCookie()) << "1 names a result, 2 is outstanding";
}

// Thousands held, outstanding and stored by turns (as after a restart), and around the wrap:
// the next cookie is the first that neither holds, and the counter goes on from there.
TEST_F(CookieIssueTest, ManyHeldCookiesInBothPlacesAreSkippedAcrossTheWrap) {
  for (unsigned long cookie = 1; cookie <= 30000; ++cookie) {
    if (cookie % 3 == 0) {
      ASSERT_NE(nullptr, queries.store.CreateResult(cookie, 0));
    } else {
      queries.cookies.Add(cookie);
    }
  }
  queries.cookies.Add(30002);
  // Each issued cookie becomes outstanding, as QZMQuery makes it.
  EXPECT_EQ(30001ul, client.NewCookie());
  queries.cookies.Add(30001);
  EXPECT_EQ(30003ul, client.NewCookie());
  queries.cookies.Add(30003);
  SetCounter(0xFFFFFFFDu);
  ASSERT_NE(nullptr, queries.store.CreateResult(0xFFFFFFFEul, 0));
  queries.cookies.Add(0xFFFFFFFFul);
  EXPECT_EQ(30004ul, client.NewCookie()) << "past 4294967295, 1 .. 30003 are held";
}

TEST_F(CookieIssueTest, WithoutAnApplicationObjectNothingIsSent) {
  EXPECT_EQ(0, client.ExecReq(1, CString("<Request/>")));
  EXPECT_EQ(0, client.CancelReq(1));
  EXPECT_EQ(0, client.ReleaseReq(1));
}

}  // namespace
