// The interface of unload_probe.dll, a library whose worker thread is still running when it is
// unloaded. Shared by the library and the test that loads it.
#ifndef NORLEN_TESTS_PLATFORM_UNLOAD_PROBE_H_
#define NORLEN_TESTS_PLATFORM_UNLOAD_PROBE_H_

#include <cstdint>

// What the library's static object saw while stopping its worker during the unload. The
// caller owns it; the library writes it from inside FreeLibrary.
struct UnloadReport {
  uint32_t dwWait;      // CWinThread::Wait's result
  uint32_t dwExitCode;  // CWinThread::GetExitCode's, after the wait
  bool bUnloading;      // ModuleIsUnloading() at that time: true on Windows only
  uint32_t dwThreadId;  // the worker's GetCurrentThreadId(), written before StartWorker returns
};

// The worker's exit code.
constexpr uint32_t kProbeExitCode = 42;

// Exported as "StartWorker": starts the worker and returns 1 once it runs, or 0 when it could
// not start. pReport must stay valid until the library is unloaded.
typedef int (*StartWorkerFn)(UnloadReport* pReport);

#endif  // NORLEN_TESTS_PLATFORM_UNLOAD_PROBE_H_
