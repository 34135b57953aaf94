// Loads the unload probe and starts its worker, for the tests that then unload it while the
// worker runs.
#ifndef NORLEN_TESTS_PLATFORM_PROBE_LOADER_H_
#define NORLEN_TESTS_PLATFORM_PROBE_LOADER_H_

#include <gtest/gtest.h>

#include "platform/afx.h"
#include "unload_probe.h"
#include "platform/win.h"

// Loads the probe named by UNLOAD_PROBE and starts its worker, which writes *pReport while the
// probe is unloaded; *pReport must outlive the unload. Sets *phProbe, or leaves it null with a
// fatal failure when either step fails (callers wrap it in ASSERT_NO_FATAL_FAILURE).
inline void LoadProbeAndStartWorker(UnloadReport* pReport, HMODULE* phProbe) {
  *phProbe = nullptr;
  HMODULE hProbe = LoadLibraryA(UNLOAD_PROBE);
  ASSERT_NE(nullptr, hProbe) << UNLOAD_PROBE << " error " << GetLastError();
  auto pStart = reinterpret_cast<StartWorkerFn>(
      reinterpret_cast<void*>(GetProcAddress(hProbe, "StartWorker")));
  ASSERT_NE(nullptr, pStart);
  ASSERT_EQ(1, pStart(pReport));
  *phProbe = hProbe;
}

#endif  // NORLEN_TESTS_PLATFORM_PROBE_LOADER_H_
