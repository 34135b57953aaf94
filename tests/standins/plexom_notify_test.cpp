// Scripted notifications and registrations: what reaches the sink, on which thread, and the
// guarantee that RemoveNotifyInProc gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"

namespace {

using NotifyTest = SimTest;

// Each case lists which of the same five inputs its slot passes on, and in what order, so slot 5
// expects two empty lists. Slot 6 has no row because Notify refuses it; PlexomSim_Complete drives
// that one.
TEST_F(NotifyTest, EachSlotGetsItsArgumentsInItsOrderOnALibraryThread) {
  // The length of 4 is needed: built from the literal alone, the string would end at the zero byte
  // and hold just "id".
  const std::string t1("id\0x", 4);  // zero bytes pass through
  const std::string t2 = "key";
  const std::string t3 = "third text";
  struct Case {
    int nSlot;
    std::vector<std::string> texts;
    std::vector<long> ints;
  };
  const Case cases[] = {
      {0, {t1, t2}, {11, 22}},  {1, {t1, t2}, {11}},   {2, {t1, t2}, {11}},
      {3, {t1, t2}, {11, 22}},  {4, {t1, t2}, {11}},   {5, {}, {}},
      {7, {t1, t2, t3}, {}},    {8, {t1, t2, t3}, {}}, {9, {t1}, {11, 22}},
      {10, {t1, t2, t3}, {11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSlot);
    // A different return value per slot, 40 for slot 0 up to 50 for slot 10, shows that Notify
    // hands back the status of this very call and not one left from the case before.
    sink.SetReturn(40 + c.nSlot);
    const std::size_t nBefore = sink.Calls().size();
    EXPECT_EQ(40 + c.nSlot, Notify(c.nSlot, t1, t2, t3, 11, 22)) << "the sink's status";
    const std::vector<SinkCallRecord> calls = sink.Calls();
    ASSERT_EQ(nBefore + 1, calls.size()) << "Notify waits for the call";
    const SinkCallRecord& call = calls.back();
    EXPECT_EQ(c.nSlot, call.nSlot);
    EXPECT_EQ(c.texts, call.texts);
    EXPECT_EQ(c.ints, call.ints);
    EXPECT_NE(std::this_thread::get_id(), call.thread);
  }
}

TEST_F(NotifyTest, CompletionPassesStatusBeforeCookie) {
  // The zero in the middle shows that the given size, not a terminator, decides how much of the
  // block arrives.
  const unsigned char block[3] = {1, 0, 2};
  sink.SetReturn(7);
  EXPECT_EQ(7, PlexomSim_Complete(123456, -5, 99, block, sizeof(block)));
  const SinkCallRecord call = sink.Calls().back();
  EXPECT_EQ(6, call.nSlot);
  // PlexomSim_Complete takes the cookie first, but the sink sees status -5, then cookie 123456,
  // then value 99, then the block's length 3.
  EXPECT_EQ((std::vector<long>{-5, 123456, 99, 3}), call.ints);
  EXPECT_EQ(std::vector<unsigned char>(block, block + 3), call.data);
}

TEST_F(NotifyTest, RefusedSlotsAndNoSinkGiveMinusOneWithoutACall) {
  // -1 and 11 lie just outside the slots 0 to 10; 6 lies inside but is reserved for completions.
  for (int nSlot : {-1, 6, 11}) {
    SCOPED_TRACE(nSlot);
    EXPECT_EQ(-1, Notify(nSlot, "a", "b", "c", 1, 2));
  }
  EXPECT_TRUE(sink.Calls().empty());
  Unregister();
  EXPECT_EQ(0, PlexomSim_SinkCount());
  // Slot 1 is accepted while a sink is registered, so this -1 comes from the missing sink alone.
  EXPECT_EQ(-1, Notify(1, "a", "b", "c", 1, 2));
  EXPECT_EQ(-1, PlexomSim_Complete(1, 0, 0, nullptr, 0));
  EXPECT_TRUE(sink.Calls().empty());
}

TEST_F(NotifyTest, TheMostRecentRegistrationGetsTheCallsAndNumbersKeepRising) {
  FakeSink second;
  long nSecondId = 0;
  ASSERT_EQ(0, app->AddNotifyInProc(&second, &nSecondId));
  EXPECT_GT(nSecondId, nSinkId);
  EXPECT_EQ(2, PlexomSim_SinkCount());
  Notify(1, "a", "b", "", 1, 0);
  EXPECT_EQ(1u, second.Calls().size());
  EXPECT_TRUE(sink.Calls().empty());
  // second is a local object, so its registration has to end before the test returns and destroys
  // it.
  EXPECT_EQ(0, app->RemoveNotifyInProc(nSecondId));
  EXPECT_LT(app->RemoveNotifyInProc(nSecondId), 0) << "already gone";
  EXPECT_LT(app->RemoveNotifyInProc(987654), 0) << "never issued";
  Notify(1, "a", "b", "", 1, 0);
  EXPECT_EQ(1u, sink.Calls().size()) << "back to the earlier sink";
}

TEST_F(NotifyTest, RemoveWaitsForTheCallUnderWayAndNoCallFollows) {
  Gate entered;
  Gate release;
  sink.SetHook([&](int) {
    entered.Open();
    release.Wait();
  });
  // Notify returns only after the sink does, and the hook blocks until release opens. It therefore
  // needs a thread of its own, or this test could never reach the line that opens the gate.
  auto notifying = std::async(std::launch::async, [] { return Notify(1, "a", "b", "", 1, 0); });
  ASSERT_TRUE(entered.Wait());

  std::atomic<bool> bRemoved{false};
  auto removing = std::async(std::launch::async, [&] {
    const long nStatus = app->RemoveNotifyInProc(nSinkId);
    bRemoved = true;
    return nStatus;
  });
  // The sink is still inside its call: the removal must not have returned.
  EXPECT_EQ(std::future_status::timeout, removing.wait_for(std::chrono::milliseconds(100)));
  EXPECT_FALSE(bRemoved);
  // This relies on the 100 ms wait above, which gives the removal time to begin. The refusal comes
  // although the registration's last call is still running.
  EXPECT_EQ(-1, Notify(2, "a", "b", "", 1, 0)) << "no new call starts once removal began";

  // Both get() calls below depend on the hook returning, so the gate has to open before them.
  release.Open();
  EXPECT_EQ(0, removing.get());
  EXPECT_EQ(0, notifying.get());
  // The removing thread reads nSinkId by reference, so it is written only after removing.get() has
  // returned.
  nSinkId = 0;
  EXPECT_EQ(1u, sink.Calls().size());
  EXPECT_EQ(0, PlexomSim_SinkCount());
}

// RemoveNotifyInProc waits for a call under way, yet here the caller is that call. The removal
// must not wait for itself, and the running call still delivers its status 0 to Notify.
TEST_F(NotifyTest, ASinkMayUnregisterItselfFromInsideItsCall) {
  sink.SetHook([&](int nSlot) {
    if (nSlot == 1) app->RemoveNotifyInProc(nSinkId);
  });
  EXPECT_EQ(0, Notify(1, "a", "b", "", 1, 0));
  EXPECT_EQ(0, PlexomSim_SinkCount());
  EXPECT_EQ(-1, Notify(1, "a", "b", "", 1, 0));
  nSinkId = 0;
}

TEST_F(NotifyTest, CallsFromSeveralThreadsOverlapInTheSink) {
  constexpr int kCallers = 3;
  std::mutex mutex;
  std::condition_variable cv;
  int nInside = 0;
  bool bAllInside = false;
  sink.SetHook([&](int) {
    std::unique_lock<std::mutex> lock(mutex);
    if (++nInside == kCallers) bAllInside = true;
    cv.notify_all();
    // Waiting gives up the mutex, which lets the other calls enter the hook and count themselves.
    // The time limit keeps a missing caller from hanging the test.
    cv.wait_for(lock, kPatience, [&] { return bAllInside; });
  });
  std::vector<std::future<long>> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.push_back(std::async(std::launch::async, [] { return Notify(1, "a", "b", "", 1, 0); }));
  }
  for (auto& caller : callers) EXPECT_EQ(0, caller.get());
  EXPECT_TRUE(bAllInside) << "the calls ran one after another";
  std::vector<std::thread::id> threads;
  for (const SinkCallRecord& call : sink.Calls()) threads.push_back(call.thread);
  // Sorting puts equal ids side by side, so adjacent_find reaching the end means that no two calls
  // shared a thread.
  std::sort(threads.begin(), threads.end());
  EXPECT_EQ(threads.end(), std::adjacent_find(threads.begin(), threads.end()));
}

TEST_F(NotifyTest, AThrowingSinkIsCountedAndTheLibraryGoesOn) {
  if (!STANDINS_EXCEPTIONS_CROSS_MODULES) {
    GTEST_SKIP() << "exceptions do not cross module boundaries on this platform";
  }
  sink.SetHook([](int nSlot) {
    if (nSlot == 2) throw std::runtime_error("sink fault");
  });
  // The exception becomes a status of -1 and a count of one; the next notification, without a
  // hook, succeeds and leaves that count alone.
  EXPECT_EQ(-1, Notify(2, "a", "b", "", 1, 0));
  EXPECT_EQ(1, PlexomSim_CallCount("SinkExceptions"));
  sink.SetHook(nullptr);
  EXPECT_EQ(0, Notify(1, "a", "b", "", 1, 0));
  EXPECT_EQ(1, PlexomSim_CallCount("SinkExceptions"));
}

}  // namespace
