/*
 * Checks how a thread started with AfxBeginThread relates to the object that stands for it:
 * suspension and resumption, waiting, exit codes and deletion. Each test puts a probe on its stack
 * and passes its address to the thread body, which records that it ran and then blocks on an
 * event. The test thus decides when the thread may end, and reads the outcome from the probe or
 * the thread object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/afx.h"
#include "support/wait_until.h"

namespace {

constexpr uint32_t kGenerousMs = 10000;
constexpr uint32_t kExitCode = 7;

// What a test thread runs: it notes that it ran, waits for release, signals and returns
// kExitCode. It outlives the thread object in every test.
struct ThreadProbe {
  std::atomic<bool> bRan{false};
  // Manual-reset and initially unset, so a SetEvent made before the thread reaches its Wait is not
  // lost.
  CEvent release{false, true};
  CEvent finished{false, true};

  static unsigned Body(void* pParam) {
    auto* pProbe = static_cast<ThreadProbe*>(pParam);
    // Set before the wait, so bRan shows a thread that started even if it was not released.
    pProbe->bRan = true;
    pProbe->release.Wait(kInfinite);
    pProbe->finished.SetEvent();
    return kExitCode;
  }
};

TEST(AfxBeginThreadTest, SuspendedThreadRunsOnlyAfterResume) {
  ThreadProbe probe;
  // Released in advance, so only the suspension can hold the thread back.
  probe.release.SetEvent();
  std::unique_ptr<CWinThread> pThread(AfxBeginThread(
      ThreadProbe::Body, &probe, kThreadPriorityBelowNormal, 0, kCreateSuspended, nullptr));
  ASSERT_NE(nullptr, pThread);
  Pause();
  EXPECT_FALSE(probe.bRan);
  EXPECT_EQ(kWaitTimeout, pThread->Wait(0));
  uint32_t dwExitCode = 0;
  ASSERT_TRUE(pThread->GetExitCode(&dwExitCode));
  EXPECT_EQ(kStillActive, dwExitCode);

  // ResumeThread returns the previous suspend count: 1 here, 0 for a thread already running.
  EXPECT_EQ(1u, pThread->ResumeThread());
  EXPECT_EQ(kWaitObject0, pThread->Wait(kGenerousMs));
  EXPECT_TRUE(probe.bRan);
  ASSERT_TRUE(pThread->GetExitCode(&dwExitCode));
  EXPECT_EQ(kExitCode, dwExitCode);
}

TEST(AfxBeginThreadTest, WaitAndExitCodeFollowARunningThread) {
  ThreadProbe probe;
  std::unique_ptr<CWinThread> pThread(AfxBeginThread(ThreadProbe::Body, &probe));
  ASSERT_NE(nullptr, pThread);
  EXPECT_EQ(0u, pThread->ResumeThread());  // it was never suspended
  // Body is still blocked on release, so this wait must time out.
  EXPECT_EQ(kWaitTimeout, pThread->Wait(20));
  uint32_t dwExitCode = 0;
  ASSERT_TRUE(pThread->GetExitCode(&dwExitCode));
  EXPECT_EQ(kStillActive, dwExitCode);

  probe.release.SetEvent();
  EXPECT_EQ(kWaitObject0, pThread->Wait(kGenerousMs));
  ASSERT_TRUE(pThread->GetExitCode(&dwExitCode));
  EXPECT_EQ(kExitCode, dwExitCode);
  EXPECT_EQ(kWaitObject0, pThread->Wait(0));  // and it stays ended
}

TEST(AfxBeginThreadTest, DeletingTheObjectLeavesARunningThreadToFinish) {
  ThreadProbe probe;
  CWinThread* pThread = AfxBeginThread(ThreadProbe::Body, &probe);
  ASSERT_NE(nullptr, pThread);
  delete pThread;
  probe.release.SetEvent();
  // With the thread object gone, the probe's own event is the remaining sign that Body got past
  // its wait.
  EXPECT_EQ(kWaitObject0, probe.finished.Wait(kGenerousMs));
  Pause();  // lets the thread's own ending run under the sanitizers' eyes
}

TEST(AfxBeginThreadTest, DeletingANeverResumedThreadDiscardsIt) {
  ThreadProbe probe;
  // If the thread did run, it would end instead of blocking on release.
  probe.release.SetEvent();
  CWinThread* pThread = AfxBeginThread(ThreadProbe::Body, &probe, kThreadPriorityNormal, 0,
                                       kCreateSuspended, nullptr);
  ASSERT_NE(nullptr, pThread);
  delete pThread;
  Pause();
  EXPECT_FALSE(probe.bRan);
}

}  // namespace
