// Everything a soak run measured: its own counts, the senders' counts, the library's counters
// at the end and the memory samples.
#ifndef NORLEN_TOOLS_SOAK_SOAK_RESULT_H_
#define NORLEN_TOOLS_SOAK_SOAK_RESULT_H_

#include <cstdint>

#include "library_stats.h"
#include "memory_usage.h"
#include "norlen.h"
#include "sender_pool.h"
#include "soak_options.h"

// The client side's own counts.
struct SoakTally {
  uint64_t nMessages = 0;             // window messages received, both kinds
  uint64_t nPulledFirst = 0;          // records read for the first time in answer to a message
  uint64_t nPulledAgain = 0;          // messages whose slot held a record read before
  uint64_t nSwept = 0;                // unread records found when the ring was swept
  uint64_t nBroken = 0;               // records that are not exactly what their ticket sent
  uint64_t nEmpty = 0;                // messages whose slot held nothing
  uint64_t nRefused = 0;              // pulls that wrote nothing
  uint64_t nTextMessages = 0;         // kind-10 messages
  uint64_t nTextsTaken = 0;           // texts taken (QZMTakeText gave 1)
  uint64_t nTextsBroken = 0;          // taken texts that are not what their ticket sent
  uint64_t nTextsLeft = 0;            // texts deliberately not taken
  uint64_t nTextsMissing = 0;         // texts whose message came but which were gone
  uint64_t nQueriesSent = 0;          // QZMQuery calls that gave 1
  uint64_t nQueriesRefused = 0;       // QZMQuery calls that gave 0
  uint64_t nAnswered = 0;             // answers read whole and released
  uint64_t nAnswersUnannounced = 0;   // answers found in the store whose message never came
  uint64_t nAnswersBroken = 0;        // answers for no outstanding query, or not as asked
  uint64_t nReleasesFailed = 0;       // QZMRelease calls that gave 0
  uint64_t nChecks = 0;               // QZMCheckConnect calls while notifications flowed
  uint64_t nForcedRegistrations = 0;  // re-registrations brought about by a pause
  uint64_t nRegistrationsWrong = 0;   // pauses after which not exactly one re-registration came
  uint64_t nDrainTimeouts = 0;        // drains that did not see every posted message in time
};

// One reading of the resident memory once nAt notifications had completed.
struct MemorySample {
  uint64_t nAt = 0;
  MemoryUsage usage;
  bool bRead = false;
};

struct SoakResult {
  SoakOptions options;
  SoakTally tally;
  SenderTally sent;
  uint64_t nCompleted = 0;  // sender calls that returned
  NorlenStats stats = {};   // the library's counters at the end
  bool bStats = false;      // whether QZMGetStats answered
  MemorySample samples[3];  // at 10 %, 50 % and 100 % of the notifications
  double dSeconds = 0;      // from the first notification to the end of the final drain
  bool bStarted = false;    // whether QZMInit succeeded
};

#endif  // NORLEN_TOOLS_SOAK_SOAK_RESULT_H_
