// Reading the library's counters as a client does, and the sums that the tools and the tests
// compare them by. Header-only: only a program that links Norlen includes it (the support
// library itself calls no export, so that tests which load Norlen at run time can link it).
#ifndef NORLEN_TOOLS_SUPPORT_LIBRARY_STATS_H_
#define NORLEN_TOOLS_SUPPORT_LIBRARY_STATS_H_

#include <cstdint>
#include <cstring>

#include "norlen.h"

// Fills *pStats with QZMGetStats and returns true; false, with *pStats all zero, when the
// library refuses (not started). Client thread.
inline bool ReadStats(NorlenStats* pStats) {
  std::memset(pStats, 0, sizeof(*pStats));
  pStats->cbSize = sizeof(*pStats);
  if (QZMGetStats(pStats, static_cast<int>(sizeof(*pStats))) == 1) return true;
  std::memset(pStats, 0, sizeof(*pStats));
  return false;
}

// The records of the ring's kinds (0 to 9) that the library counted.
inline uint64_t RingRecords(const NorlenStats& stats) {
  uint64_t n = 0;
  for (int k = 0; k < NORLEN_KIND_TEXT; ++k) n += stats.Recorded[k];
  return n;
}

// The window messages the library tried to post: one per record, per stored text and per
// accepted query completion.
inline uint64_t PostsAttempted(const NorlenStats& stats) {
  return RingRecords(stats) + stats.Recorded[NORLEN_KIND_TEXT] + stats.CompletionsAccepted;
}

#endif  // NORLEN_TOOLS_SUPPORT_LIBRARY_STATS_H_
