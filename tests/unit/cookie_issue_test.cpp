#include <gtest/gtest.h>

#include "core/msg_client.h"
#include "core/norlen_app.h"

namespace {

class CookieIssueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (unsigned long cookie : {1ul, 2ul, 3ul, 0xFFFFFFFFul}) theApp.m_cookieList.Remove(cookie);
  }
  void SetCounter(uint32_t dwValue) {
    CSingleLock lock(&client.m_csCookie);
    client.m_dwCookie = dwValue;
  }
  CMsgClient client;
};

TEST_F(CookieIssueTest, CookiesCountFromOneAndWrapPastTheLargest) {
  EXPECT_EQ(1ul, client.NewCookie());
  EXPECT_EQ(2ul, client.NewCookie());
  SetCounter(0xFFFFFFFEu);
  EXPECT_EQ(0xFFFFFFFFul, client.NewCookie());
  EXPECT_EQ(1ul, client.NewCookie()) << "0 is never issued";
}

TEST_F(CookieIssueTest, CookiesStillOutstandingAreSkipped) {
  theApp.m_cookieList.Add(1);
  theApp.m_cookieList.Add(2);
  EXPECT_EQ(3ul, client.NewCookie());
  SetCounter(0xFFFFFFFEu);
  theApp.m_cookieList.Add(0xFFFFFFFFul);
  EXPECT_EQ(3ul, client.NewCookie()) << "skips 4294967295, wraps, skips 1 and 2";
}

TEST_F(CookieIssueTest, WithoutAnApplicationObjectNothingIsSent) {
  EXPECT_EQ(0, client.ExecReq(1, CString("<Request/>")));
  EXPECT_EQ(0, client.CancelReq(1));
  EXPECT_EQ(0, client.ReleaseReq(1));
}

}  // namespace
