// A library that stops its worker thread from a static destructor while it is being unloaded.
// On Windows the loader lock is held then and no thread can end until it goes, so a wait for
// the thread's end would only time out: the wait must end when the thread's function returns.
// On both systems no code of the library may run on the worker once the wait has returned,
// or the thread crashes in unmapped code; several rounds give such a race room to show.
#include <gtest/gtest.h>

#include "probe_loader.h"

namespace {

TEST(ModuleUnloadTest, WorkerStoppedDuringUnloadIsWaitedForAndLeavesTheCode) {
  for (int nRound = 0; nRound < 10; ++nRound) {
    SCOPED_TRACE(nRound);
    UnloadReport report = {kWaitFailed, 0, false, 0};
    HMODULE hProbe = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadProbeAndStartWorker(&report, &hProbe));

    EXPECT_TRUE(FreeLibrary(hProbe));
    EXPECT_EQ(kNativeWin32, report.bUnloading);
    EXPECT_EQ(kWaitObject0, report.dwWait);
    EXPECT_EQ(kProbeExitCode, report.dwExitCode);
  }
}

}  // namespace
