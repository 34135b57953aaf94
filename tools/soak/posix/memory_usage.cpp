// Linux: VmRSS and VmHWM of /proc/self/status.
#include "memory_usage.h"

#include <cstdio>

// Scans the status text line by line, converts the two kB figures to bytes (2048 becomes 2097152)
// and counts the matches, so that success means both lines were found.
bool ReadMemoryUsage(MemoryUsage* pUsage) {
  *pUsage = MemoryUsage();
  std::FILE* pFile = std::fopen("/proc/self/status", "r");
  if (pFile == nullptr) return false;
  char szLine[256];
  unsigned long long nKiB = 0;
  int nFound = 0;
  while (std::fgets(szLine, sizeof(szLine), pFile) != nullptr) {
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
