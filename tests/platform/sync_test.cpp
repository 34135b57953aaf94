#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/afx.h"

namespace {

// Long enough for another thread to have done what it would wrongly do.
void GiveOtherThreadsTime() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

TEST(CCriticalSectionTest, OwnerReentersAndOthersWaitForTheLastUnlock) {
  CCriticalSection cs;
  cs.Lock();
  cs.Lock();
  std::atomic<bool> bAcquired{false};
  std::thread other([&] {
    CSingleLock lock(&cs);
    bAcquired = true;
  });
  GiveOtherThreadsTime();
  EXPECT_FALSE(bAcquired);
  cs.Unlock();
  GiveOtherThreadsTime();
  EXPECT_FALSE(bAcquired);
  cs.Unlock();
  other.join();
  EXPECT_TRUE(bAcquired);
}

TEST(CEventTest, ResetModeDecidesHowManyWaitsOneSignalEnds) {
  struct Case {
    const char* pszName;
    bool bInitiallySet;
    bool bManualReset;
    bool bSet;
    uint32_t dwFirstWait;
    uint32_t dwSecondWait;
  };
  const Case cases[] = {
      {"auto, never set", false, false, false, kWaitTimeout, kWaitTimeout},
      {"auto, set", false, false, true, kWaitObject0, kWaitTimeout},
      {"auto, set at construction", true, false, false, kWaitObject0, kWaitTimeout},
      {"manual, set", false, true, true, kWaitObject0, kWaitObject0},
      {"manual, set at construction", true, true, false, kWaitObject0, kWaitObject0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CEvent event(c.bInitiallySet, c.bManualReset);
    if (c.bSet) event.SetEvent();
    EXPECT_EQ(c.dwFirstWait, event.Wait(0));
    EXPECT_EQ(c.dwSecondWait, event.Wait(0));
    event.ResetEvent();
    EXPECT_EQ(kWaitTimeout, event.Wait(0));
  }
}

TEST(CEventTest, TimedWaitOnAnUnsetEventTimesOut) {
  CEvent event;
  EXPECT_EQ(kWaitTimeout, event.Wait(30));
}

TEST(CEventTest, SetFromAnotherThreadEndsAnInfiniteWait) {
  CEvent event;
  std::thread setter([&] {
    GiveOtherThreadsTime();
    event.SetEvent();
  });
  EXPECT_EQ(kWaitObject0, event.Wait(kInfinite));
  setter.join();
}

TEST(CEventTest, AutoResetReleasesOneWaiterPerSignal) {
  CEvent event;
  std::atomic<int> nReleased{0};
  auto waiter = [&] {
    if (event.Wait(kInfinite) == kWaitObject0) ++nReleased;
  };
  std::thread first(waiter);
  std::thread second(waiter);
  event.SetEvent();
  while (nReleased.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  GiveOtherThreadsTime();
  EXPECT_EQ(1, nReleased.load());
  event.SetEvent();
  first.join();
  second.join();
  EXPECT_EQ(2, nReleased.load());
}

TEST(CEventTest, ManualResetReleasesEveryWaiter) {
  CEvent event(false, true);
  std::atomic<int> nReleased{0};
  auto waiter = [&] {
    if (event.Wait(kInfinite) == kWaitObject0) ++nReleased;
  };
  std::thread first(waiter);
  std::thread second(waiter);
  GiveOtherThreadsTime();
  event.SetEvent();
  first.join();
  second.join();
  EXPECT_EQ(2, nReleased.load());
}

}  // namespace
