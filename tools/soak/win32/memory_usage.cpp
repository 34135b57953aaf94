// Windows: the working set and its peak.
#include "memory_usage.h"

#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

bool ReadMemoryUsage(MemoryUsage* pUsage) {
  *pUsage = MemoryUsage();
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return false;
  pUsage->nResident = counters.WorkingSetSize;
  pUsage->nPeak = counters.PeakWorkingSetSize;
  return true;
}
