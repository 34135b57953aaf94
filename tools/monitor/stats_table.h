// The library's counters (NorlenStats) as named rows, for both output formats.
#ifndef NORLEN_TOOLS_MONITOR_STATS_TABLE_H_
#define NORLEN_TOOLS_MONITOR_STATS_TABLE_H_

#include <cstdint>
#include <vector>

#include <windows.h>
#include "norlen.h"

struct StatRow {
  const char* pszName;  // snake_case, static storage
  uint64_t nValue;
};

// Every counter in the struct's order (recorded_0 .. recorded_10 for the per-kind array).
std::vector<StatRow> AllStatRows(const NorlenStats& stats);

// The few counters that show at a glance whether delivery was healthy.
std::vector<StatRow> ShortStatRows(const NorlenStats& stats);

#endif  // NORLEN_TOOLS_MONITOR_STATS_TABLE_H_
