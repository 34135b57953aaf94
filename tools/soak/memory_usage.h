// The process's resident memory, as the operating system reports it.
#ifndef NORLEN_TOOLS_SOAK_MEMORY_USAGE_H_
#define NORLEN_TOOLS_SOAK_MEMORY_USAGE_H_

#include <cstdint>

struct MemoryUsage {
  uint64_t nResident = 0;  // bytes resident now
  uint64_t nPeak = 0;      // the most bytes resident at any time so far
};

// Reads both figures (Linux: VmRSS and VmHWM of /proc/self/status; Windows: the working set
// and its peak). False, with both 0, when the system would not say. Any thread.
bool ReadMemoryUsage(MemoryUsage* pUsage);

#endif  // NORLEN_TOOLS_SOAK_MEMORY_USAGE_H_
