#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client_fixture.h"
#include "support/no_window.h"

namespace {

std::string InitLine(HWND hWnd, const char* pszText) {
  return "Norlen Init: " + std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(hWnd))) +
         " " + pszText;
}

using LifecycleTest = StoppedClientTest;

TEST_F(LifecycleTest, StartWritesTheInitLineBesideTheExecutableAndStopWritesFini) {
  const std::size_t nInitsBefore = LogCount(64, InitLine(window->Handle(), "hello"));
  const std::size_t nFinisBefore = LogCount(64, "Norlen Fini");
  ASSERT_EQ(1, QZMInit(window->Handle(), 1, "hello", "ignored"));
  EXPECT_EQ(nInitsBefore + 1, LogCount(64, InitLine(window->Handle(), "hello")));
  EXPECT_EQ(1, PlexomSim_SinkCount());
  QZMFini();
  EXPECT_EQ(0, PlexomSim_SinkCount());
  EXPECT_EQ(nFinisBefore + 1, LogCount(64, "Norlen Fini"));
}

TEST_F(LifecycleTest, FailingLoadFailsTheStartAndLogsNothing) {
  PlexomSim_SetStatus("Load", -1);
  const std::size_t nLinesBefore = LogLines().size();
  EXPECT_EQ(0, QZMInit(window->Handle(), 1, "never", nullptr));
  EXPECT_EQ(nLinesBefore, LogLines().size());
  EXPECT_EQ(0, PlexomSim_SinkCount());
  EXPECT_EQ(0, PlexomSim_CallCount("AddNotifyInProc"));
  // The failed start left a client object behind; the stop destroys it and still logs.
  QZMFini();
  EXPECT_EQ(nLinesBefore + 1, LogLines().size());
  EXPECT_EQ("Norlen Fini", LogEntries().back().message);
}

// The kinds of exception the simulator throws when scripted to (PlexomSim_SetThrow): the
// framework's CMemoryException* and a std::runtime_error.
constexpr int kThrowKinds[] = {1, 3};

// A registration that throws fails the start as a failing Load does, and leaves a started client
// without a sink after a check; the next check registers one at once.
TEST_F(LifecycleTest, ARegistrationThatThrowsFailsTheStartOrLeavesTheCheckWithoutASink) {
  if (!ScriptedThrowsReachTheLibrary()) {
    GTEST_SKIP() << "the messaging library's exceptions cannot leave it in this build";
  }
  for (const int nKind : kThrowKinds) {
    SCOPED_TRACE(nKind);
    PlexomSim_Reset();
    PlexomSim_SetThrow("AddNotifyInProc", nKind);
    EXPECT_EQ(0, QZMInit(window->Handle(), 1, "throwing", nullptr));
    EXPECT_EQ(0, PlexomSim_SinkCount());
    QZMFini();

    PlexomSim_SetThrow("AddNotifyInProc", 0);
    ASSERT_EQ(1, QZMInit(window->Handle(), 1, "throwing later", nullptr));
    PlexomSim_SetThrow("AddNotifyInProc", nKind);
    QZMCheckConnect();  // clears the activity flag
    QZMCheckConnect();  // nothing arrived: the fresh sink's registration throws
    EXPECT_EQ(0, PlexomSim_SinkCount());
    NorlenStats stats = {};
    ASSERT_EQ(1, QZMGetStats(&stats, sizeof(stats)));
    EXPECT_EQ(0u, stats.SinkRegistrations);
    PlexomSim_SetThrow("AddNotifyInProc", 0);
    QZMCheckConnect();
    EXPECT_EQ(1, PlexomSim_SinkCount());
    QZMFini();
  }
}

TEST_F(LifecycleTest, ExportsWithoutAStartDoNothing) {
  unsigned char buffer[4] = {7, 7, 7, 7};
  int nKind = 99;
  QZMGetNotify(0, buffer, &nKind);
  QZMCheckConnect();
  EXPECT_EQ(99, nKind);
  EXPECT_EQ(7, buffer[0]);
  EXPECT_EQ(0, QZMGetTextLength(1));
  NorlenStats stats = {};
  EXPECT_EQ(0, QZMGetStats(&stats, sizeof(stats)));
  EXPECT_EQ(0, PlexomSim_CallCount("AddNotifyInProc"));
}

// Posts to a handle that is not a window would reach nobody, so such a start is refused before
// anything happens: no library call, no log line, and a running start stays as it was.
TEST_F(LifecycleTest, StartRefusesAHandleThatIsNotAWindow) {
  MessageWindow gone(nullptr);
  const HWND hDestroyed = gone.Handle();
  ASSERT_NE(nullptr, hDestroyed);
  gone.Destroy();
  const HWND handles[] = {nullptr, hDestroyed, NoWindow()};
  for (const bool bRunning : {false, true}) {
    if (bRunning) {
      ASSERT_EQ(1, QZMInit(window->Handle(), 0, "running", nullptr));
    }
    PlexomSim_Reset();
    for (const HWND hWnd : handles) {
      SCOPED_TRACE(std::to_string(reinterpret_cast<intptr_t>(hWnd)) +
                   (bRunning ? " while running" : " while stopped"));
      const std::size_t nLinesBefore = LogLines().size();
      EXPECT_EQ(0, QZMInit(hWnd, 0, "no window", nullptr));
      EXPECT_EQ(nLinesBefore, LogLines().size());
      EXPECT_EQ(0, PlexomSim_CallCount("Load"));
      EXPECT_EQ(0, PlexomSim_CallCount("RemoveNotifyInProc"));
      NorlenStats stats = {};
      EXPECT_EQ(bRunning ? 1 : 0, QZMGetStats(&stats, sizeof(stats)));
      EXPECT_EQ(bRunning ? 1 : 0, PlexomSim_SinkCount());
    }
  }
}

TEST_F(LifecycleTest, SecondStartEndsTheFirstClient) {
  ASSERT_EQ(1, QZMInit(window->Handle(), 1, "one", nullptr));
  ASSERT_EQ(1, QZMInit(window->Handle(), 2, "two", nullptr));
  EXPECT_EQ(1, PlexomSim_SinkCount()) << "the first sink was unregistered";
  EXPECT_EQ(1, PlexomSim_CallCount("RemoveNotifyInProc"));
  QZMFini();
  EXPECT_EQ(0, PlexomSim_SinkCount());
}

TEST_F(LifecycleTest, NullPullPointersDoNothing) {
  ASSERT_EQ(1, QZMInit(window->Handle(), 1, "x", nullptr));
  PlexomSim_Reset();
  ASSERT_EQ(0, Notify(1, "ID", "KEY", "", 5));
  int nKind = 55;
  unsigned char buffer[64];
  QZMGetNotify(0, nullptr, &nKind);
  QZMGetNotify(0, buffer, nullptr);
  EXPECT_EQ(55, nKind);
}

// The keep-alive cycle: a check clears the activity flag; a check that finds it still clear
// registers a fresh sink.
struct KeepAliveCase {
  const char* name;
  int nSlotBetweenChecks;  // -1: nothing arrives between the checks
  bool bReRegisters;
};

class KeepAliveTest : public ClientTest, public ::testing::WithParamInterface<KeepAliveCase> {};

TEST_P(KeepAliveTest, ChecksReRegisterOnlyWithoutActivity) {
  const KeepAliveCase& c = GetParam();
  long nRegistrations = 0;
  for (int nCheck = 1; nCheck <= 6; ++nCheck) {
    if (c.nSlotBetweenChecks >= 0) {
      ASSERT_EQ(c.nSlotBetweenChecks == 6 ? 1 : 0,
                c.nSlotBetweenChecks == 6 ? PlexomSim_Complete(12345, 0, 0, nullptr, 0)
                                          : Notify(c.nSlotBetweenChecks, "ID", "KEY", "TEXT", 1));
    }
    QZMCheckConnect();
    if (c.bReRegisters && nCheck % 2 == 0) ++nRegistrations;
    ASSERT_EQ(nRegistrations, PlexomSim_CallCount("AddNotifyInProc")) << "check " << nCheck;
    ASSERT_EQ(1, PlexomSim_SinkCount());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Activity, KeepAliveTest,
    ::testing::Values(KeepAliveCase{"Nothing", -1, true}, KeepAliveCase{"Records", 1, false},
                      KeepAliveCase{"KeepAlives", 5, false}, KeepAliveCase{"Texts", 9, true},
                      KeepAliveCase{"Completions", 6, true}),
    [](const ::testing::TestParamInfo<KeepAliveCase>& p) { return p.param.name; });

TEST_F(ClientTest, AfterReRegistrationOldSlotsReadTheNewEmptyRing) {
  window->SetAutoPull(false);
  ASSERT_EQ(0, Notify(1, "ID", "KEY", "", 5));
  ASSERT_EQ(0, Notify(9, "", "", "a text", 0, 0));
  QZMCheckConnect();  // clears
  QZMCheckConnect();  // registers a fresh sink
  ASSERT_EQ(1, PlexomSim_CallCount("AddNotifyInProc"));
  unsigned char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int nKind = 77;
  QZMGetNotify(0, buffer, &nKind);
  EXPECT_EQ(0, nKind);
  EXPECT_EQ(1, buffer[0]);
  EXPECT_EQ(0, QZMGetTextLength(1)) << "texts went with the old sink";
}

}  // namespace
