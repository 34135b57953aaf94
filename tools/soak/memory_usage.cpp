/*
 * Fills a MemoryUsage with the current and peak resident bytes, from the process counters on
 * Windows and from the text of /proc/self/status elsewhere.
 */
#include "memory_usage.h"

#if defined(_WIN32)
#include "platform/win.h"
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

#else
#include <cstdio>

bool ReadMemoryUsage(MemoryUsage* pUsage) {
  *pUsage = MemoryUsage();
  std::FILE* pFile = std::fopen("/proc/self/status", "r");
  if (pFile == nullptr) return false;
  char szLine[256];
  unsigned long long nKiB = 0;
  int nFound = 0;
  while (std::fgets(szLine, sizeof(szLine), pFile) != nullptr) {
    // The space in the format matches any run of blanks or tabs. The figure is in units of 1024
    // bytes, so 2048 kB is stored as 2097152.
    if (std::sscanf(szLine, "VmRSS: %llu kB", &nKiB) == 1) {
      pUsage->nResident = nKiB * 1024;
      ++nFound;
    } else if (std::sscanf(szLine, "VmHWM: %llu kB", &nKiB) == 1) {
      pUsage->nPeak = nKiB * 1024;
      ++nFound;
    }
  }
  std::fclose(pFile);
  return nFound == 2;
}

#endif
