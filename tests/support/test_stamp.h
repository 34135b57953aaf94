// The stamp scheme (stamp.h) as the fault scenarios use it: stamps on the eight slots that
// write a ring record (kRecordMix), numbered per sender from 0, sent and pulled through the
// library.
#ifndef NORLEN_TESTS_SUPPORT_TEST_STAMP_H_
#define NORLEN_TESTS_SUPPORT_TEST_STAMP_H_

#include "stamp.h"

struct Stamp {
  int nSender = -1;
  int nSeq = -1;
};

// The record kind of the nSeq-th stamp of a sender (the same for every sender).
int StampKind(int nSeq);
// Sends the stamp through PlexomSim_Notify, so that a library thread runs the sink operation,
// and returns the operation's status (-1 without a registered sink). Any thread.
long SendStamp(const Stamp& stamp);

enum class Pulled {
  kStamp,    // exactly the record that SendStamp made for *pStamp
  kTorn,     // names a stamp, but some byte or its kind differs from what was sent
  kForeign,  // a record that no stamp made (a generated feed, an unwritten slot)
  kRefused,  // QZMGetNotify wrote nothing
};
// Pulls slot nSlot with QZMGetNotify and reads its record. Client thread.
Pulled PullStamp(int nSlot, Stamp* pStamp);

#endif  // NORLEN_TESTS_SUPPORT_TEST_STAMP_H_
