// The soak's command line.
#ifndef NORLEN_TOOLS_SOAK_SOAK_OPTIONS_H_
#define NORLEN_TOOLS_SOAK_SOAK_OPTIONS_H_

#include <cstdint>

struct SoakOptions {
  uint64_t nNotifications = 10000000;  // tickets to send in all
  int nThreads = 4;                    // sender threads
  int nQueryIntervalMs = 1;            // one query per interval; 0: no queries
  int nMaxGrowthMiB = 16;              // bound of the resident memory's growth; 0: not checked
};

// Parses the command line into *pOptions. Returns -1 to go on, or the exit code to end with
// at once (0 after --help, non-zero after a usage error, with the message printed).
int ParseSoakOptions(int argc, char** argv, SoakOptions* pOptions);

#endif  // NORLEN_TOOLS_SOAK_SOAK_OPTIONS_H_
