// Every entry point when memory runs out at each of its allocations in turn. One row per entry
// point: how to prepare it, the call (made on the armed test thread, as the client or the
// messaging library would make it), what it returns with memory to spare, and what a run in
// which allocations failed may leave behind. A case passes when nothing escapes the call,
// the outcome is one the interface allows, nothing leaks, and afterwards the same call works
// again and a notification still reaches the ring.
#include <gtest/gtest.h>

#include <string>

#include "support/leak_check.h"
#include "sweep_steps.h"
#include "support/test_heap.h"

namespace {

struct EntryPoint {
  const char* pszName;
  void (*pfnPrepare)(SweepContext&);
  int (*pfnCall)(SweepContext&);
  int nCleanResult;
  // After a run with failed allocations; null: the call must return nCleanResult regardless.
  void (*pfnCheckFailed)(SweepContext&, int nResult);
  // After a clean run; null: nothing beyond the result.
  void (*pfnCheckClean)(SweepContext&);
  // False: the call must not allocate at all (a notification, a pull).
  bool bMayAllocate;
};

int Int(long nStatus) { return static_cast<int>(nStatus); }

const EntryPoint kEntryPoints[] = {
    {"QZMInit", Stop,
     [](SweepContext&) { return QZMInit(SweepWindow(), 7, "alloc-sweep", nullptr); }, 1,
     ExpectStartedOrNot, ExpectRunning, true},
    {"OnNotify0", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify0(g_strText, g_strKey, 1, 2)); }, 0, nullptr,
     nullptr, false},
    {"OnNotify1", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify1(g_strId, g_strKey, 1)); }, 0, nullptr, nullptr,
     false},
    {"OnNotify2", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify2(g_strId, g_strKey, 1)); }, 0, nullptr, nullptr,
     false},
    {"OnNotify3", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify3(g_strId, g_strKey, 1, 2)); }, 0, nullptr,
     nullptr, false},
    {"OnNotify4", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify4(g_strId, g_strKey, 1)); }, 0, nullptr, nullptr,
     false},
    {"OnKeepAlive", Nothing, [](SweepContext&) { return Int(Sink().OnKeepAlive()); }, 0, nullptr,
     nullptr, false},
    {"OnReqNotify", StartQuery,
     [](SweepContext& ctx) {
       return Int(Sink().OnReqNotify(0, ctx.dwCookie, kAnswerValue,
                                     const_cast<unsigned char*>(AnswerBlock()), AnswerLength()));
     },
     0, ExpectNoHalfStoredResult, ExpectStoredAnswer, true},
    {"OnNotify5", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify5(g_strId, g_strKey, g_strText)); }, 0, nullptr,
     nullptr, false},
    {"OnNotify8", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify8(g_strId, g_strKey, g_strText)); }, 0, nullptr,
     nullptr, false},
    {"OnTextNotify", Nothing,
     [](SweepContext& ctx) {
       ++ctx.nTextsSent;
       return Int(Sink().OnTextNotify(1, 2, g_strText));
     },
     0, ExpectTextWholeOrAbsent, ExpectTextStored, true},
    {"OnNotify9", Nothing,
     [](SweepContext&) { return Int(Sink().OnNotify9(g_strId, g_strKey, g_strText, 1)); }, 0,
     nullptr, nullptr, false},
    {"QZMGetNotify", Nothing,
     [](SweepContext&) {
       unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
       int nKind = -1;
       QZMGetNotify(0, payload, &nKind);
       return nKind;
     },
     0, nullptr, nullptr, false},
    {"QZMQuery", Nothing,
     [](SweepContext& ctx) {
       MSGParamQuery query = SweepQuery();
       ctx.dwCookie = 0;
       return QZMQuery(&query, &ctx.dwCookie);
     },
     1, ExpectSentOrNot, ExpectSent, true},
    {"QZMCancel", StartQuery, [](SweepContext& ctx) { return QZMCancel(ctx.dwCookie); }, 1,
     ExpectNoLongerOutstanding, ExpectNotOutstanding, true},
    {"QZMGetInterfaceQuery", StartAndCompleteQuery,
     [](SweepContext& ctx) {
       ctx.pData = nullptr;
       return QZMGetInterfaceQuery(ctx.dwCookie, &ctx.pData);
     },
     1, ExpectHandedOutOrNot, ExpectHandedOut, true},
    {"QZMGetQueryInfo", StartAndCompleteQuery,
     [](SweepContext& ctx) {
       NorlenQueryInfo info;
       return QZMGetQueryInfo(ctx.dwCookie, &info, sizeof(info));
     },
     1, nullptr, nullptr, false},
    {"QZMGetQueryRecords", StartAndCompleteQuery,
     [](SweepContext& ctx) {
       unsigned char records[32];
       return QZMGetQueryRecords(ctx.dwCookie, records, sizeof(records));
     },
     1, nullptr, nullptr, false},
    {"QZMRelease", StartAndCompleteQuery,
     [](SweepContext& ctx) { return QZMRelease(ctx.dwCookie); }, 1, ExpectNoLongerOutstanding,
     ExpectNotOutstanding, true},
    {"PurgeTick", StartCompleteAndReleaseQuery,
     [](SweepContext&) { return theApp.Queries().store.OnTick(); }, 0, nullptr, ExpectStoreEmpty,
     true},
    {"QZMsgConnect", Nothing, [](SweepContext&) { return QZMsgConnect("ALPHA", 1); }, 1,
     [](SweepContext&, int nResult) { EXPECT_TRUE(nResult == 0 || nResult == 1) << nResult; },
     nullptr, true},
    {"QZAddMsgRefused", RefuseAddMsg, [](SweepContext&) { return QZAddMsg("ALPHA", "SPOT", 3); }, 0,
     nullptr, nullptr, true},
    {"QZGetMsgSymbol", Subscribe,
     [](SweepContext& ctx) {
       ctx.hSymbol = QZGetMsgSymbol("ALPHA", "SPOT");
       return ctx.hSymbol != nullptr ? 1 : 0;
     },
     1, ExpectSymbolOrNone, ExpectSymbol, true},
    {"QZMCheckConnectRenews", ClearActivity,
     [](SweepContext&) {
       QZMCheckConnect();
       return 0;
     },
     0, ExpectSinkOrNone, ExpectRegisteredSink, true},
    {"QZMFini", EnsureRunning,
     [](SweepContext&) {
       QZMFini();
       return 0;
     },
     0, ExpectStopped, ExpectStoppedClean, true},
};

const char* ModeName(FailMode mode) { return mode == FailMode::kOnce ? "once" : "from N on"; }

struct ArmedRun {
  int nResult = -1;
  bool bThrew = false;
  HeapTally tally;
};

// The call alone on the armed heap; whatever it throws is caught here and reported.
ArmedRun CallArmed(const EntryPoint& entry, SweepContext& ctx, long nFailAt, FailMode mode) {
  ArmedRun run;
  CTestHeap heap(FailAt(nFailAt, mode));
  try {
    run.nResult = entry.pfnCall(ctx);
  } catch (...) {
    run.bThrew = true;
  }
  run.tally = heap.Disarm();
  return run;
}

class AllocSweep : public ::testing::TestWithParam<EntryPoint> {
 protected:
  void TearDown() override {
    SweepContext ctx;
    EndCase(ctx);
  }

  // A whole case with memory to spare; returns the allocations the call made.
  long CleanCase() {
    const EntryPoint& entry = GetParam();
    SweepContext ctx;
    BeginCase();
    entry.pfnPrepare(ctx);
    const ArmedRun run = CallArmed(entry, ctx, 0, FailMode::kOnce);
    EXPECT_FALSE(run.bThrew);
    EXPECT_EQ(entry.nCleanResult, run.nResult);
    if (entry.pfnCheckClean != nullptr) entry.pfnCheckClean(ctx);
    EndCase(ctx);
    return run.tally.nAllocations;
  }

  // A case whose call fails allocation nFailAt (and with kFromNOn every later one) of the
  // nClean a clean run makes.
  void FailingCase(FailMode mode, long nFailAt, long nClean) {
    const EntryPoint& entry = GetParam();
    SCOPED_TRACE(std::string(entry.pszName) + ": allocation " + std::to_string(nFailAt) + " of " +
                 std::to_string(nClean) + " fails " + ModeName(mode));
    SweepContext ctx;
    ASSERT_NO_FATAL_FAILURE(BeginCase());
    ASSERT_NO_FATAL_FAILURE(entry.pfnPrepare(ctx));
    const ArmedRun run = CallArmed(entry, ctx, nFailAt, mode);
    EXPECT_FALSE(run.bThrew) << "an exception left the call";
    if (nFailAt <= nClean) {
      EXPECT_GE(run.tally.nFailed, 1) << "allocation " << nFailAt << " was never made";
    } else {
      // Past the last allocation: the run is a clean one, so every allocation was reached.
      EXPECT_EQ(0, run.tally.nFailed);
      EXPECT_EQ(nClean, run.tally.nAllocations) << "the call allocates differently each time";
      EXPECT_EQ(entry.nCleanResult, run.nResult);
    }
    if (entry.pfnCheckFailed != nullptr) {
      entry.pfnCheckFailed(ctx, run.nResult);
    } else {
      EXPECT_EQ(entry.nCleanResult, run.nResult);
    }

    // With memory to spare again, the same call must work.
    ASSERT_NO_FATAL_FAILURE(entry.pfnPrepare(ctx));
    const ArmedRun again = CallArmed(entry, ctx, 0, FailMode::kOnce);
    EXPECT_EQ(entry.nCleanResult, again.nResult) << "the call no longer works";
    if (entry.pfnCheckClean != nullptr) entry.pfnCheckClean(ctx);
    ExpectNotificationArrives();
    EndCase(ctx);
    EXPECT_FALSE(FoundLeaks()) << "the case leaked (see the report above)";
  }
};

TEST_P(AllocSweep, SurvivesEachAllocationFailing) {
  const EntryPoint& entry = GetParam();
  // Process-wide first uses (the simulator's engine and threads, the log file) allocate once;
  // two clean cases put them behind us, the third gives the count.
  CleanCase();
  CleanCase();
  const long nClean = CleanCase();
  ASSERT_FALSE(HasFailure()) << "the clean run fails";
  if (!entry.bMayAllocate) {
    EXPECT_EQ(0, nClean) << "allocations on the notification path";
  }
  for (const FailMode mode : {FailMode::kOnce, FailMode::kFromNOn}) {
    for (long nFailAt = 1; nFailAt <= nClean + 1 && !HasFailure(); ++nFailAt) {
      FailingCase(mode, nFailAt, nClean);
    }
  }
  RecordProperty("allocations", static_cast<int>(nClean));
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, AllocSweep, ::testing::ValuesIn(kEntryPoints),
                         [](const ::testing::TestParamInfo<EntryPoint>& param) {
                           return std::string(param.param.pszName);
                         });

}  // namespace
