#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/afx.h"
#include "support/wait_until.h"

namespace {

// Long enough for another thread to have done what it would wrongly do.

TEST(CCriticalSectionTest, OwnerReentersAndOthersWaitForTheLastUnlock) {
  CCriticalSection cs;
  cs.Lock();
  cs.Lock();
  std::atomic<bool> bAcquired{false};
  std::thread other([&] {
    CSingleLock lock(&cs);
    bAcquired = true;
  });
  Pause();
  EXPECT_FALSE(bAcquired);
  cs.Unlock();
  Pause();
  EXPECT_FALSE(bAcquired);
  cs.Unlock();
  other.join();
  EXPECT_TRUE(bAcquired);
}

// Threads that meet on the lock, some of them long enough to give up spinning and sleep, some
// entering it again while they hold it: no two are ever inside at once, every increment counts,
// and every sleeper is woken in the end (a lost wake-up hangs the test).
TEST(CCriticalSectionTest, ContendedThreadsExcludeEachOtherAndAllGetThrough) {
  CCriticalSection cs;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  int nCount = 0;  // plain: only the lock protects it
  std::atomic<int> nInside{0};
  std::atomic<bool> bOverlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        CSingleLock lock(&cs);
        if (nInside.fetch_add(1) != 0) bOverlap = true;
        {
          CSingleLock again(&cs);
          ++nCount;
        }
        // Now and then a hold of a millisecond, far longer than any spin.
        if (i % 5000 == t) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        nInside.fetch_sub(1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(bOverlap);
  EXPECT_EQ(kThreads * kRounds, nCount);
}

// Threads that found the lock held long enough to fall asleep on it all get through once it is
// let go, with no newcomer to wake them: each one that leaves must wake the next.
TEST(CCriticalSectionTest, EveryThreadAsleepOnTheLockGetsThroughWhenItIsLetGo) {
  CCriticalSection cs;
  std::atomic<int> nThrough{0};
  cs.Lock();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      CSingleLock lock(&cs);
      ++nThrough;
    });
  }
  Pause();
  EXPECT_EQ(0, nThrough);
  cs.Unlock();
  EXPECT_TRUE(WaitUntil([&] { return nThrough == 3; }));
  for (std::thread& t : threads) t.join();  // a thread left asleep hangs here, and times out
}

// The first wait of each case waits up to dwFirstWaitMs: one that times out must have waited
// that long (less a clock tick, by which a system timer may round a wait down), and one that
// finds the event set returns well before.
TEST(CEventTest, ResetModeDecidesHowManyWaitsOneSignalEnds) {
  struct Case {
    const char* pszName;
    bool bInitiallySet;
    bool bManualReset;
    bool bSet;
    uint32_t dwFirstWaitMs;
    uint32_t dwFirstWait;
    uint32_t dwSecondWait;
  };
  const Case cases[] = {
      {"auto, never set", false, false, false, 0, kWaitTimeout, kWaitTimeout},
      {"auto, never set, timed wait", false, false, false, 60, kWaitTimeout, kWaitTimeout},
      {"manual, never set, timed wait", false, true, false, 60, kWaitTimeout, kWaitTimeout},
      {"auto, set", false, false, true, 0, kWaitObject0, kWaitTimeout},
      {"auto, set, timed wait", false, false, true, 10000, kWaitObject0, kWaitTimeout},
      {"auto, set at construction", true, false, false, 0, kWaitObject0, kWaitTimeout},
      {"manual, set", false, true, true, 0, kWaitObject0, kWaitObject0},
      {"manual, set at construction", true, true, false, 10000, kWaitObject0, kWaitObject0},
  };
  const auto kClockTick = std::chrono::milliseconds(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CEvent event(c.bInitiallySet, c.bManualReset);
    if (c.bSet) event.SetEvent();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.dwFirstWait, event.Wait(c.dwFirstWaitMs));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (c.dwFirstWait == kWaitTimeout) {
      EXPECT_GE(elapsed, std::chrono::milliseconds(c.dwFirstWaitMs) - kClockTick);
    } else {
      EXPECT_LT(elapsed, std::chrono::seconds(5)) << "a set event ends the wait at once";
    }
    EXPECT_EQ(c.dwSecondWait, event.Wait(0));
    event.ResetEvent();
    EXPECT_EQ(kWaitTimeout, event.Wait(0));
  }
}

TEST(CEventTest, SetFromAnotherThreadEndsAnInfiniteWait) {
  CEvent event;
  std::thread setter([&] {
    Pause();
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
  EXPECT_TRUE(WaitUntil([&] { return nReleased.load() > 0; }));
  Pause();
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
  Pause();
  event.SetEvent();
  first.join();
  second.join();
  EXPECT_EQ(2, nReleased.load());
}

}  // namespace
