// Notifications that say who sent them and their number, so that a pulled record can be checked
// whole: id "ST<sender>", key "N<seq>", and values and texts derived from both.
#ifndef NORLEN_TESTS_FAULTS_STAMP_H_
#define NORLEN_TESTS_FAULTS_STAMP_H_

struct Stamp {
  int nSender = -1;
  int nSeq = -1;
};

// The record kind of the nSeq-th stamp: the ring's eight kinds in turn.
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

#endif  // NORLEN_TESTS_FAULTS_STAMP_H_
