// Windows only: a worker stopped inside FreeLibrary must leave the library's code before the
// loader unmaps it. Its owner may let the unload go on as soon as the thread has signalled
// that its function returned, so any instruction of the library that the thread still ran
// after the signal (its own return, say) would fault in unmapped memory. Here the thread is
// followed to its real end, which must come with the worker's own exit code.
#include <gtest/gtest.h>

#include "probe_loader.h"

namespace {

TEST(WorkerExitTest, WorkerStoppedInsideFreeLibraryEndsOutsideTheLibrary) {
  for (int nRound = 0; nRound < 20; ++nRound) {
    SCOPED_TRACE(nRound);
    UnloadReport report = {kWaitFailed, 0, false, 0};
    HMODULE hProbe = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadProbeAndStartWorker(&report, &hProbe));
    HANDLE hWorker = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, report.dwThreadId);
    ASSERT_NE(nullptr, hWorker) << "error " << GetLastError();

    EXPECT_TRUE(FreeLibrary(hProbe));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hWorker, 10000));
    DWORD dwExitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(hWorker, &dwExitCode));
    EXPECT_EQ(kProbeExitCode, dwExitCode);
    CloseHandle(hWorker);
  }
}

}  // namespace
