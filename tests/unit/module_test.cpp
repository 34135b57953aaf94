// The exports linked into the test itself, so that a test can see what a client cannot: the
// module object's purge worker, and a purge tick made exactly when the test wants one.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "core/norlen_app.h"
#include "counters/counters.h"
#include "message_window.h"
#include "norlen.h"
#include "platform/win.h"
#include "plexom_sim.h"
#include "result/periodic_worker.h"

namespace {

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exports are linked in here, not imported, so the window is a plain MessageWindow that
    // notes the cookies of the completions (the recording ClientWindow pulls through imports).
    m_window = std::make_unique<MessageWindow>([this](UINT nMessage, WPARAM, LPARAM lParam) {
      if (nMessage == WM_QZREQNOTIFY) m_replies.push_back(static_cast<unsigned long>(lParam));
    });
    m_hWnd = m_window->Handle();
    ASSERT_NE(nullptr, m_hWnd);
    QZMFini();
    PlexomSim_Reset();
    PlexomSim_SetAutoAnswer(0);
    ASSERT_EQ(1, QZMInit(m_hWnd, 0, "module test", nullptr));
  }
  void TearDown() override {
    QZMFini();
    PlexomSim_Reset();
    m_window.reset();
  }

  // The cookies of the WM_QZREQNOTIFY messages waiting now, in order (taken off the queue).
  std::vector<unsigned long> TakeReplies() {
    m_window->Pump(INT_MAX);
    std::vector<unsigned long> cookies;
    cookies.swap(m_replies);
    return cookies;
  }

  unsigned long Send() {
    MSGParamQuery q;
    std::memset(&q, 0, sizeof(q));
    std::memcpy(q.BID, "B", 1);
    std::memcpy(q.Key, "K", 1);
    unsigned long cookie = 0;
    EXPECT_EQ(1, QZMQuery(&q, &cookie));
    return cookie;
  }

  std::vector<unsigned long> m_replies;
  std::unique_ptr<MessageWindow> m_window;
  HWND m_hWnd = nullptr;
};

// A client that answers each WM_QZREQNOTIFY with read and release, while purge ticks come in
// between: it only ever reads a result it has not released, so no tick frees one under it.
TEST_F(ModuleTest, DuplicatedCompletionReadAndReleasedPerMessageSurvivesThePurge) {
  const uint64_t nStoredBefore = NorlenCounters().m_nResultsStored.load();
  const unsigned long cookie = Send();
  const unsigned char block[41] = {'H', 0};
  ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, 1, block, sizeof(block)));
  ASSERT_EQ(0, PlexomSim_Complete(cookie, 0, 2, nullptr, 0));
  const std::vector<unsigned long> replies = TakeReplies();
  ASSERT_EQ((std::vector<unsigned long>{cookie, cookie}), replies);
  int nValue = 0;
  for (const unsigned long replied : replies) {
    IMSGData* pData = nullptr;
    ASSERT_EQ(1, QZMGetInterfaceQuery(replied, &pData));
    theApp.Queries().store.OnTick();  // the purge comes while the client reads
    EXPECT_EQ(++nValue, pData->GetValue());
    EXPECT_EQ(1, pData->GetRecords(nullptr, 0));
    QZMRelease(replied);
  }
  theApp.Queries().store.OnTick();
  EXPECT_EQ(nStoredBefore, NorlenCounters().m_nResultsStored.load()) << "both were purged";
  EXPECT_EQ(1, PlexomSim_CallCount("ReleaseReq"));
}

// The purge worker runs from QZMInit to QZMFini, every 30 s, below normal priority.
TEST_F(ModuleTest, PurgeWorkerRunsFromStartToStop) {
  const CPeriodicWorker* pWorker = theApp.Queries().store.GetPurgeWorker();
  ASSERT_NE(nullptr, pWorker);
  EXPECT_NE(nullptr, pWorker->GetThread());
  EXPECT_EQ(30000u, pWorker->m_nInterval.load());
  EXPECT_EQ(kThreadPriorityBelowNormal, pWorker->GetPriority());
  QZMFini();
  EXPECT_EQ(nullptr, theApp.Queries().store.GetPurgeWorker());
}

// Every messaging client counts its cookies from 1 again (here no older cookie is outstanding
// or stored, so nothing is skipped).
TEST_F(ModuleTest, CookiesStartAtOneWithEachMessagingClient) {
  EXPECT_EQ(1ul, Send());
  EXPECT_EQ(2ul, Send());
  EXPECT_EQ(1, QZMCancel(1));
  EXPECT_EQ(1, QZMCancel(2));
  QZMFini();
  ASSERT_EQ(1, QZMInit(m_hWnd, 0, "module test", nullptr));
  EXPECT_EQ(1ul, Send());
  EXPECT_EQ(1, QZMCancel(1));
}

}  // namespace
