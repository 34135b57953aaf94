#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/afx.h"
#include "support/wait_until.h"
#include "result/periodic_worker.h"

namespace {

enum class Outcome { kSucceed, kFail, kThrowFramework, kThrowStd, kThrowOther };

int Act(Outcome outcome) {
  switch (outcome) {
    case Outcome::kSucceed:
      return 0;
    case Outcome::kFail:
      return -1;
    case Outcome::kThrowFramework:
      AfxThrowMemoryException();
    case Outcome::kThrowStd:
      throw std::runtime_error("task");
    case Outcome::kThrowOther:
      throw 42;
  }
  return 0;
}

// A task that counts its calls and does what the test tells it. A tick can be held at a gate
// until the test opens it.
class FakeTask : public IPeriodicTask {
 public:
  virtual ~FakeTask() = default;

  int OnStart() override {
    Note();
    ++nStarts;
    return Act(start);
  }
  int OnTick() override {
    Note();
    bInTick = true;
    ++nTicks;
    if (pOnTick != nullptr) pOnTick(this);
    while (bHoldTicks) std::this_thread::yield();
    const Outcome outcome = tick;
    bInTick = false;
    ++nTicksReturned;  // the tick's last access to the task
    return Act(outcome);
  }
  int OnStop() override {
    Note();
    ++nStops;
    return Act(stop);
  }

  std::atomic<Outcome> start{Outcome::kSucceed};
  std::atomic<Outcome> tick{Outcome::kSucceed};
  std::atomic<Outcome> stop{Outcome::kSucceed};
  std::atomic<bool> bHoldTicks{false};
  void (*pOnTick)(FakeTask*) = nullptr;  // set before Start
  CPeriodicWorker* pWorker = nullptr;

  std::atomic<int> nStarts{0};
  std::atomic<int> nTicks{0};
  std::atomic<int> nTicksReturned{0};
  std::atomic<int> nStops{0};
  std::atomic<bool> bInTick{false};
  // Set once the task's owner would have gone; any later call is counted.
  std::atomic<bool> bOwnerGone{false};
  std::atomic<int> nCallsAfterOwnerGone{0};

 private:
  void Note() {
    if (bOwnerGone) ++nCallsAfterOwnerGone;
  }
};

// Waits for the worker's thread to end by itself and checks its exit code.
void ExpectThreadEndsWithZero(CPeriodicWorker& worker) {
  CWinThread* pThread = worker.GetThread();
  ASSERT_NE(pThread, nullptr);
  ASSERT_EQ(pThread->Wait(10000), kWaitObject0);
  uint32_t dwExitCode = kStillActive;
  ASSERT_TRUE(pThread->GetExitCode(&dwExitCode));
  EXPECT_EQ(dwExitCode, 0u);
}

TEST(PeriodicWorker, StartOnARunningWorkerMakesNoSecondThread) {
  FakeTask task;
  CPeriodicWorker worker(&task, kThreadPriorityBelowNormal);
  worker.m_nInterval = 3600000;
  ASSERT_EQ(worker.Start(), 1);
  CWinThread* pThread = worker.GetThread();
  ASSERT_TRUE(WaitUntil([&] { return task.nStarts == 1; }));
  EXPECT_EQ(worker.Start(), 1);
  EXPECT_EQ(worker.GetThread(), pThread);
  worker.Stop();
  EXPECT_EQ(worker.GetThread(), nullptr);
  EXPECT_EQ(task.nStarts, 1);
  EXPECT_EQ(task.nTicks, 0);  // the first tick waits a whole interval
  EXPECT_EQ(task.nStops, 1);
}

TEST(PeriodicWorker, StopWithoutStartDoesNothing) {
  FakeTask task;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.Stop();
  EXPECT_EQ(worker.GetThread(), nullptr);
  EXPECT_EQ(task.nStarts + task.nTicks + task.nStops, 0);
}

class FailingStart : public ::testing::TestWithParam<Outcome> {};

TEST_P(FailingStart, EndsTheThreadWithoutTickOrStop) {
  FakeTask task;
  task.start = GetParam();
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  ExpectThreadEndsWithZero(worker);
  // Finished but not stopped: Start changes nothing.
  EXPECT_EQ(worker.Start(), 1);
  worker.Stop();
  EXPECT_EQ(worker.GetThread(), nullptr);
  EXPECT_EQ(task.nStarts, 1);
  EXPECT_EQ(task.nTicks, 0);
  EXPECT_EQ(task.nStops, 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FailingStart,
                         ::testing::Values(Outcome::kFail, Outcome::kThrowFramework,
                                           Outcome::kThrowStd, Outcome::kThrowOther));

TEST(PeriodicWorker, FailingTickEndsTheLoopAndStops) {
  FakeTask task;
  task.tick = Outcome::kFail;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  ExpectThreadEndsWithZero(worker);
  EXPECT_EQ(task.nTicks, 1);
  EXPECT_EQ(task.nStops, 1);
  worker.Stop();
  EXPECT_EQ(task.nStops, 1);
}

class ThrowingTick : public ::testing::TestWithParam<Outcome> {};

TEST_P(ThrowingTick, KeepsTicking) {
  FakeTask task;
  task.tick = GetParam();
  task.stop = GetParam();  // a throwing OnStop is dropped as well
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  EXPECT_TRUE(WaitUntil([&] { return task.nTicks >= 3; }));
  worker.Stop();
  EXPECT_EQ(task.nStops, 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ThrowingTick,
                         ::testing::Values(Outcome::kThrowFramework, Outcome::kThrowStd,
                                           Outcome::kThrowOther));

TEST(PeriodicWorker, NextWaitUsesTheChangedInterval) {
  FakeTask task;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  task.pWorker = &worker;
  task.pOnTick = [](FakeTask* pTask) { pTask->pWorker->m_nInterval = 3600000; };
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(WaitUntil([&] { return task.nTicksReturned == 1; }));
  Pause(100);
  EXPECT_EQ(task.nTicks, 1);
  worker.Stop();  // ends the hour-long wait at once
  EXPECT_EQ(task.nStops, 1);
}

TEST(PeriodicWorker, StopLetsAShortTickFinishThenStops) {
  FakeTask task;
  task.bHoldTicks = true;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(WaitUntil([&] { return task.bInTick.load(); }));
  std::atomic<bool> bStopped{false};
  std::thread stopper([&] {
    worker.Stop();
    bStopped = true;
  });
  Pause(50);
  EXPECT_FALSE(bStopped);  // waiting for the tick, well within the grace period
  task.bHoldTicks = false;
  stopper.join();
  EXPECT_EQ(task.nTicks, 1);  // the pending signal ends the next wait at once
  EXPECT_EQ(task.nStops, 1);
}

TEST(PeriodicWorker, StopGivesUpOnAnOverlongTick) {
  // The abandoned thread's last access to the task comes before nTicksReturned counts up, so
  // the task may go with the test; a call made after all would be a use after free (ASan).
  FakeTask task;
  task.bHoldTicks = true;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  worker.m_nGracePeriod = 100;
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(WaitUntil([&] { return task.bInTick.load(); }));
  worker.Stop();
  EXPECT_TRUE(task.bInTick);  // Stop returned while the tick still runs
  EXPECT_EQ(worker.GetThread(), nullptr);
  task.bOwnerGone = true;
  task.bHoldTicks = false;
  ASSERT_TRUE(WaitUntil([&] { return task.nTicksReturned == 1; }));
  Pause(100);
  EXPECT_EQ(task.nTicks, 1);
  EXPECT_EQ(task.nStops, 0);
  EXPECT_EQ(task.nCallsAfterOwnerGone, 0);
}

TEST(PeriodicWorker, RestartsAfterStop) {
  FakeTask task;
  CPeriodicWorker worker(&task, kThreadPriorityNormal);
  worker.m_nInterval = 1;
  ASSERT_EQ(worker.Start(), 1);
  ASSERT_TRUE(WaitUntil([&] { return task.nTicks >= 1; }));
  worker.Stop();
  const int nTicksBefore = task.nTicks;
  ASSERT_EQ(worker.Start(), 1);
  EXPECT_TRUE(WaitUntil([&] { return task.nTicks > nTicksBefore; }));
  worker.Stop();
  EXPECT_EQ(task.nStarts, 2);
  EXPECT_EQ(task.nStops, 2);
}

TEST(PeriodicWorker, DestructorStopsTheThread) {
  FakeTask task;
  {
    CPeriodicWorker worker(&task, kThreadPriorityNormal);
    worker.m_nInterval = 1;
    ASSERT_EQ(worker.Start(), 1);
    ASSERT_TRUE(WaitUntil([&] { return task.nTicks >= 1; }));
  }
  EXPECT_EQ(task.nStops, 1);
  const int nTicks = task.nTicks;
  Pause(20);
  EXPECT_EQ(task.nTicks, nTicks);
}

}  // namespace
